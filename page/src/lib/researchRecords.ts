// Records of the research service's answers as the page reads them. The service JSON passes through
// the native side untouched, so every field is optional here and every reader copes with its absence.
import { isObject } from './utils';

export type Stage = string | { name?: string | null; type?: string | null };

export interface EntryField {
  name: string;
  required?: boolean;
  description?: string | null;
}

export interface CatalogueProduct {
  cuid: string;
  sku?: string | null;
  name: string;
  description?: string | null;
  type?: string | null;
  fromCents?: number | null;
  variablePrice?: boolean;
  orderable?: boolean;
  blockedReason?: string | null;
  isPublic?: boolean;
  isRegistryAnchored?: boolean;
  anchorKind?: string | null;
  stages?: Stage[] | null;
  entryFields?: EntryField[] | null;
}

export interface ProjectProduct {
  cuid: string;
  sku: string;
  name?: string | null;
  why?: string | null;
  status?: string | null;
  reportUuid?: string | null;
}

export interface PreflightField {
  name: string;
  required?: boolean;
  resolved?: boolean;
  value?: string | null;
  description?: string | null;
}

export interface PreflightResult {
  orderable?: boolean;
  blockedReason?: string | null;
  hasSelectionGate?: boolean;
  fields?: PreflightField[] | null;
}

export interface RunResult {
  ok?: boolean;
  agentsShort?: number;
  products?: { sku?: string | null; status?: string | null; reportUuid?: string | null }[] | null;
}

export interface GateCandidate {
  name: string;
  directness?: string | null;
  basisForInclusion?: string | null;
}

export interface SelectionGate {
  candidates?: GateCandidate[] | null;
  exclusions?: { name: string; reason?: string | null }[] | null;
  coverageNote?: string | null;
  listIsPartial?: boolean;
}

export interface CandidateCheck {
  ok?: boolean;
  reason?: string | null;
  name: string;
  domain: string;
  whatTheyDo?: string | null;
}

export interface ReportItem {
  uuid: string;
  cuid: string;
  sku?: string | null;
  name: string;
  focus?: string | null;
  status?: string | null;
  providerStatus?: string | null;
  hasComparables?: boolean;
  summaryStatus?: string | null;
  indexState?: string | null;
  indexError?: string | null;
  failureReason?: string | null;
}

type ReportProgress = Pick<ReportItem, 'status' | 'summaryStatus' | 'indexState'>;

/** A report still moving: running or finalizing, or complete while its summary or index is being made. */
export function reportItemInProgress(item: ReportProgress): boolean {
  if (item.status === 'running' || item.status === 'finalizing') return true;
  if (item.status !== 'complete') return false;
  return item.summaryStatus === 'running' || item.summaryStatus === 'pending' || item.indexState === 'indexing';
}

/** A report that opens in the reader: finished, failed or finalizing, or a comparison already running. */
export function reportItemOpens(item: Pick<ReportItem, 'status' | 'hasComparables'>): boolean {
  if (item.status === 'complete' || item.status === 'failed' || item.status === 'finalizing') return true;
  return item.status === 'running' && item.hasComparables === true;
}

export type ReportAudit = { model?: string | null; document?: string | null; research?: string | null } | { error: unknown };

export interface EntityFacts {
  available?: boolean;
  provider?: unknown;
  source?: string | null;
  fields?: Record<string, unknown> | null;
  sections?: Record<string, unknown> | null;
  businessModel?: Record<string, unknown> | null;
}

export interface ComparableReport {
  itemIndex: number;
  name: string;
  status?: string | null;
  summary?: string | null;
  research?: string | null;
  audit?: ReportAudit | null;
  auditStatus?: string | null;
}

export interface Report {
  uuid: string;
  name: string;
  status?: string | null;
  failureReason?: string | null;
  auditStatus?: string | null;
  markdown?: string | null;
  research?: string | null;
  audit?: ReportAudit | null;
  entityFacts?: EntityFacts | null;
  comparables?: ComparableReport[] | null;
}

/** The objects of an answer's list under `key`; a missing list reads as empty. */
export function listOf(value: unknown, key: string): Record<string, unknown>[] {
  const list = isObject(value) ? value[key] : null;
  return Array.isArray(list) ? list.filter(isObject) : [];
}

/** The items of a `project_reports` answer; one without a uuid is left out. */
export const reportItemsOf = (value: unknown): ReportItem[] =>
  listOf(value, 'items').filter((i) => typeof i.uuid === 'string') as unknown as ReportItem[];
