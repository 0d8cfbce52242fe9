// What the intake cards show, decided without a screen: grouped activity lines, candidate details,
// the company card's rows with the source of each fact.
import { ownValue } from '../lib/utils';
import type { ActivityStep, Candidate, CompanyFact, ResolvedCompany } from './intakeTypes';
import { text } from './serviceValues';

export interface TrailLine {
  detail: string;
  summary: string;
  count: number;
}


/** Consecutive identical steps become one line with a count. */
export function groupSteps(steps: readonly ActivityStep[]): TrailLine[] {
  const lines: TrailLine[] = [];
  for (const step of steps) {
    const detail = text(step?.detail);
    const summary = text(step?.summary);
    const last = lines[lines.length - 1];
    if (last && last.detail === detail && last.summary === summary) last.count += 1;
    else lines.push({ detail, summary, count: 1 });
  }
  return lines;
}

export function trailLineText(line: TrailLine): string {
  return `${line.detail}${line.summary ? ` — ${line.summary}` : ''}${line.count > 1 ? ` ×${line.count}` : ''}`;
}

export function candidateDetail(candidate: Candidate): string {
  const parts = [candidate.website, candidate.productCategory].filter((p): p is string => typeof p === 'string' && p !== '');
  return parts.length > 0 ? parts.join(' · ') : 'No further detail';
}

export type BadgeLook = 'primary' | 'muted' | 'warning';

export const SOURCE_BADGES: Record<string, { text: string; look: BadgeLook }> = {
  registry: { text: 'verified', look: 'primary' },
  vesk: { text: 'company data', look: 'muted' },
  fetched: { text: 'from their site', look: 'muted' },
  user: { text: 'you told us', look: 'muted' },
  model: { text: 'unverified', look: 'warning' },
};

/** The badge of a fact's source; none for "none" or an unknown source. */
export function sourceBadge(source: unknown): { text: string; look: BadgeLook } | null {
  return typeof source === 'string' ? (ownValue(SOURCE_BADGES, source) ?? null) : null;
}

const OWNERSHIP: Record<string, string> = {
  public: 'Publicly listed',
  private: 'Privately held',
  subsidiary: 'A subsidiary of another company',
  unknown: 'Not established',
};

export const COMPANY_ROWS = [
  { field: 'legalEntityName', label: 'Legal entity', mono: false },
  { field: 'incorporationCountry', label: 'Incorporated in', mono: true },
  { field: 'domain', label: 'Website', mono: true },
  { field: 'listingStatus', label: 'Ownership', mono: false },
  { field: 'primaryTicker', label: 'Ticker', mono: true },
  { field: 'primaryExchangeMic', label: 'Exchange', mono: true },
  { field: 'listingCountry', label: 'Listed in', mono: true },
] as const;

export interface CompanyRow {
  field: string;
  label: string;
  mono: boolean;
  value: string;
  badge: { text: string; look: BadgeLook } | null;
  note: string | null;
  warn: string | null;
}

/** The card's fact rows in their fixed order; a fact that is missing, or null with no source, is left out. */
export function companyRows(company: ResolvedCompany): CompanyRow[] {
  const fields = company.fields && typeof company.fields === 'object' ? company.fields : {};
  const rows: CompanyRow[] = [];
  for (const { field, label, mono } of COMPANY_ROWS) {
    const fact: CompanyFact | undefined = ownValue(fields, field);
    if (!fact || typeof fact !== 'object') continue;
    const value = typeof fact.value === 'string' ? fact.value : null;
    if (value === null && fact.source === 'none') continue;
    const shown = value === null ? '—' : field === 'listingStatus' ? (ownValue(OWNERSHIP, value) ?? value) : value;
    rows.push({
      field,
      label,
      mono,
      value: shown,
      badge: sourceBadge(fact.source),
      note: typeof fact.note === 'string' && fact.note ? fact.note : null,
      warn: typeof fact.warn === 'string' && fact.warn ? fact.warn : null,
    });
  }
  return rows;
}

/** "NWL B on XSTO (share class), …", or null without secondary listings. */
export function secondaryListingsText(company: ResolvedCompany): string | null {
  const listings = Array.isArray(company.secondaryListings) ? company.secondaryListings : [];
  if (listings.length === 0) return null;
  return listings.map((l) => `${text(l?.ticker)} on ${text(l?.mic)} (${text(l?.kind)})`).join(', ');
}

export function companyTitle(company: ResolvedCompany): string {
  const fact = company.fields && typeof company.fields === 'object' ? company.fields.displayName : undefined;
  return typeof fact?.value === 'string' && fact.value ? fact.value : 'This company';
}
