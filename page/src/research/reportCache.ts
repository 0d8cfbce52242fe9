// Finished reports and each project's last research list in local storage, so the views show what
// they last saw at once. Reports are evicted least-recently-read first under a character budget; a
// failed write empties the report cache rather than leave it half written. Nothing here throws.
// The same module builds the Markdown text of a report that the research list copies and saves.
import type { ComparableReport, Report, ReportAudit, ReportItem } from '../lib/researchRecords';

export const REPORT_PREFIX = 'tavlo.report.';
export const REPORT_INDEX_KEY = 'tavlo.report.index';
export const REPORT_LIST_PREFIX = 'tavlo.reports.';
export const REPORT_CACHE_BUDGET = 2_000_000;

export interface ReportCacheEntry {
  key: string;
  /** Length of the stored JSON text in characters. */
  bytes: number;
  /** Last read or write, in milliseconds since the epoch. */
  readAt: number;
}

function storage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

function readIndex(store: Storage): ReportCacheEntry[] {
  try {
    const parsed: unknown = JSON.parse(store.getItem(REPORT_INDEX_KEY) ?? '[]');
    if (!Array.isArray(parsed)) return [];
    return parsed.filter(
      (e): e is ReportCacheEntry =>
        e !== null && typeof e === 'object' && typeof e.key === 'string' && typeof e.bytes === 'number' && typeof e.readAt === 'number',
    );
  } catch {
    return [];
  }
}

function writeIndex(store: Storage, index: ReportCacheEntry[]): void {
  try {
    store.setItem(REPORT_INDEX_KEY, JSON.stringify(index));
  } catch {
    // the report entries stay; a later write rebuilds the index
  }
}

function remove(store: Storage, key: string): void {
  try {
    store.removeItem(key);
  } catch {
    // nothing to undo
  }
}

export function readCachedReport(uuid: string): Report | null {
  const store = storage();
  if (!store) return null;
  const key = REPORT_PREFIX + uuid;
  try {
    const text = store.getItem(key);
    if (text === null) return null;
    const index = readIndex(store);
    const entry = index.find((e) => e.key === key);
    if (entry) {
      entry.readAt = Date.now();
      writeIndex(store, index);
    }
    const report: unknown = JSON.parse(text);
    return report !== null && typeof report === 'object' ? (report as Report) : null;
  } catch {
    return null;
  }
}

/** Only final reports are kept: complete, with the audit settled. */
export function isCacheableReport(report: Report | null | undefined): report is Report {
  return (
    !!report &&
    report.status === 'complete' &&
    report.auditStatus !== 'pending' &&
    report.auditStatus !== 'running' &&
    typeof report.uuid === 'string' &&
    report.uuid !== ''
  );
}

export function cacheReport(report: Report): void {
  if (!isCacheableReport(report)) return;
  const store = storage();
  if (!store) return;
  const key = REPORT_PREFIX + report.uuid;
  let text: string;
  try {
    text = JSON.stringify(report);
  } catch {
    return;
  }
  const now = Date.now();
  const index = readIndex(store).filter((e) => e.key !== key);
  index.push({ key, bytes: text.length, readAt: now });
  index.sort((a, b) => a.readAt - b.readAt);
  let total = index.reduce((sum, e) => sum + e.bytes, 0);
  while (total > REPORT_CACHE_BUDGET && index.length > 1) {
    const oldest = index.shift()!;
    total -= oldest.bytes;
    remove(store, oldest.key);
  }
  try {
    store.setItem(key, text);
  } catch {
    clearReportCache();
    return;
  }
  writeIndex(store, index);
}

export function dropCachedReport(uuid: string): void {
  const store = storage();
  if (!store) return;
  const key = REPORT_PREFIX + uuid;
  remove(store, key);
  writeIndex(
    store,
    readIndex(store).filter((e) => e.key !== key),
  );
}

export function clearReportCache(): void {
  const store = storage();
  if (!store) return;
  for (const entry of readIndex(store)) remove(store, entry.key);
  remove(store, REPORT_INDEX_KEY);
}

export function readCachedReportList(projectUuid: string): ReportItem[] | null {
  const store = storage();
  if (!store) return null;
  try {
    const text = store.getItem(REPORT_LIST_PREFIX + projectUuid);
    if (text === null) return null;
    const list: unknown = JSON.parse(text);
    return Array.isArray(list) ? (list as ReportItem[]) : null;
  } catch {
    return null;
  }
}

export function cacheReportList(projectUuid: string, items: ReportItem[]): void {
  const store = storage();
  if (!store) return;
  try {
    store.setItem(REPORT_LIST_PREFIX + projectUuid, JSON.stringify(items));
  } catch {
    clearReportCache();
  }
}

// ---- Markdown of a report ---------------------------------------------------

export interface ReportMarkdownParts {
  name: string;
  summary?: string | null;
  research?: string | null;
  audit?: ReportAudit | null;
}

const trimmed = (text: unknown): string => (typeof text === 'string' ? text.trim() : '');

export function reportMarkdown({ name, summary, research, audit }: ReportMarkdownParts): string {
  const blocks = [
    `# ${name}`,
    `## Summary\n\n${trimmed(summary) || '_The summary has not been written yet._'}`,
    `## Research\n\n${trimmed(research) || '_No research findings are attached._'}`,
  ];
  const auditDocument = audit && typeof audit === 'object' && 'document' in audit ? trimmed(audit.document) : '';
  if (auditDocument) blocks.push(`## Audit\n\n${auditDocument}`);
  return blocks.join('\n\n');
}

export const fullReportMarkdown = (report: Report): string =>
  reportMarkdown({ name: report.name, summary: report.markdown, research: report.research, audit: report.audit });

export const comparableReportMarkdown = (comparable: ComparableReport): string =>
  reportMarkdown({ name: comparable.name, summary: comparable.summary, research: comparable.research, audit: comparable.audit });
