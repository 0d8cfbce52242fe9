// How one ledger entry reads in the activity table.
import { ownValue } from '../lib/utils';
import type { LedgerEntry, LedgerFilter } from './types';

export const LEDGER_PAGE_SIZE = 25;
export const HOURS_PER_AGENT = 5;

const LEDGER_TYPE_LABELS: Readonly<Record<string, string>> = {
  usage: 'Usage',
  refund: 'Refund',
  purchase: 'Purchase',
  grant: 'Included',
  adjustment: 'Adjustment',
  failed_charge: 'Payment failed',
};

export const EMPTY_LEDGER_TEXT: Readonly<Record<LedgerFilter, string>> = {
  purchases: 'No purchases yet. When you add agents, each purchase and its receipt will show up here.',
  usage: 'No agents have run yet. Each run you start will show up here, linked back to its project.',
  all: 'Nothing here yet. Runs and purchases will show up as they happen.',
};

/** The entry's kind as the table names it; nothing for a kind it does not know. */
export function ledgerTypeLabel(type: unknown): string {
  return typeof type === 'string' ? (ownValue(LEDGER_TYPE_LABELS, type) ?? '') : '';
}

const isRun = (entry: LedgerEntry) => entry.type === 'usage' || entry.type === 'refund';

export function ledgerTitle(entry: LedgerEntry): string {
  if (isRun(entry)) return entry.item || entry.report?.name || entry.description || '';
  return entry.description || '';
}

export function ledgerSubtitle(entry: LedgerEntry): string | null {
  if (entry.type === 'refund') return "Returned — the run didn't complete";
  if (entry.type === 'usage' && entry.item && entry.report?.name) return `Comparable in ${entry.report.name}`;
  return null;
}

/** "—" for no change, else a sign (a true minus) and the count without grouping. */
export function agentsDelta(delta: number): string {
  if (!delta) return '—';
  return `${delta > 0 ? '+' : '−'}${Math.abs(delta)}`;
}

/** The money of a purchase-like entry; runs and refunds show none. */
export function ledgerAmountCents(entry: LedgerEntry): number | null {
  if (isRun(entry) || typeof entry.amountCents !== 'number') return null;
  return entry.amountCents;
}

export type LedgerAction = 'receipt' | 'view' | 'removed' | null;

export function ledgerAction(entry: LedgerEntry): LedgerAction {
  if (entry.hasReceipt === true) return 'receipt';
  if (entry.project) return 'view';
  if (isRun(entry)) return 'removed';
  return null;
}

export function ledgerPage(answer: unknown): { entries: LedgerEntry[]; nextCursor: string | null } {
  const page = (answer ?? {}) as { entries?: unknown; nextCursor?: unknown };
  return {
    entries: Array.isArray(page.entries) ? (page.entries as LedgerEntry[]) : [],
    nextCursor: typeof page.nextCursor === 'string' && page.nextCursor ? page.nextCursor : null,
  };
}
