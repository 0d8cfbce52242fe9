// Decisions the report readers share: whether the service says a report is gone, which audit to show,
// and the company-database label of the citations.
import type { ComparableReport, EntityFacts, Report, ReportAudit } from '../lib/researchRecords';

const has = (text: string, word: string) => text.toLowerCase().includes(word.toLowerCase());

/** The service's answer that the report no longer exists (its status or its error code in the text). */
export const isNotFoundError = (text: string): boolean => has(text, 'NOT_FOUND') || has(text, '404');

/** The reader's message choice also counts a plain "gone". */
export const isGoneMessage = (text: string): boolean => isNotFoundError(text) || has(text, 'gone');

export const GONE_MESSAGE = 'This report is no longer available. It may have been deleted or replaced by a newer run.';

export const hasText = (text: unknown): text is string => typeof text === 'string' && text.trim() !== '';

export interface AuditRecord {
  model: string | null;
  document: string;
  research: string | null;
}

/**
 * The audit worth showing: an object with a document (for a company, one without an error too).
 * Texts stay Markdown here; the view renders them.
 */
export function auditToShow(audit: ReportAudit | null | undefined, ofCompany = false): AuditRecord | null {
  if (!audit || typeof audit !== 'object' || Array.isArray(audit)) return null;
  if (ofCompany && 'error' in audit) return null;
  if (!('document' in audit) || !hasText(audit.document)) return null;
  return {
    model: hasText(audit.model) ? audit.model : null,
    document: audit.document,
    research: hasText(audit.research) ? audit.research : null,
  };
}

/** The second label that counts as the company database: the named source, or its first word. */
export function datafeedLabelOf(facts: EntityFacts | null | undefined): string | null {
  const source = facts?.source;
  if (typeof source !== 'string' || !source) return null;
  if (facts?.provider) return source;
  const blank = source.indexOf(' ');
  return blank === -1 ? source : source.slice(0, blank);
}

export const findCompany = (report: Report | null, name: string): ComparableReport | null =>
  report?.comparables?.find((c) => c && c.name === name) ?? null;

/** A report still being written: "finalizing" comes after "running" and ends with the finished text. */
export const reportInProgress = (status: string | null | undefined): boolean =>
  status === 'running' || status === 'finalizing';
export const auditInProgress = (status: string | null | undefined): boolean => status === 'pending' || status === 'running';
