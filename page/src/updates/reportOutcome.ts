// The active-report watcher's pure part: which reports left the active list, and what their
// notification says.
import type { ReportItem } from '../lib/researchRecords';

/** One entry of `reports_active`'s items, as the watcher keeps it. */
export interface ActiveReportEntry {
  reportUuid: string;
  projectUuid: string;
  name: string;
  projectName: string;
}

/** The fields of a `project_reports` item the watcher reads. */
export type ReportOutcomeItem = Pick<ReportItem, 'status' | 'summaryStatus'>;

export interface ReportNotice {
  title: string;
  body: string;
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');

/** The active set of an answer, keyed by report uuid (a later item replaces an earlier one). */
export function activeSet(items: unknown): Map<string, ActiveReportEntry> {
  const set = new Map<string, ActiveReportEntry>();
  if (!Array.isArray(items)) return set;
  for (const item of items) {
    if (!item || typeof item !== 'object') continue;
    const entry = item as Record<string, unknown>;
    const reportUuid = text(entry.reportUuid);
    if (!reportUuid) continue;
    set.set(reportUuid, {
      reportUuid,
      projectUuid: text(entry.projectUuid),
      name: text(entry.name),
      projectName: text(entry.projectName),
    });
  }
  return set;
}

/** The entries of `previous` that `next` lacks, in the order they were added. */
export function reportsThatLeft(
  previous: ReadonlyMap<string, ActiveReportEntry>,
  next: ReadonlyMap<string, ActiveReportEntry>,
): ActiveReportEntry[] {
  return [...previous.values()].filter((entry) => !next.has(entry.reportUuid));
}

/** What to tell the user about a report that left the list; null when there is nothing to tell. */
export function reportNotice(entry: ActiveReportEntry, item: ReportOutcomeItem): ReportNotice | null {
  const who = `${entry.name} — ${entry.projectName}`;
  if (item.status === 'failed') return { title: 'Research failed', body: `${who} did not complete.` };
  if (item.summaryStatus === 'failed')
    return { title: 'Research needs attention', body: `${who} finished, but the summary failed to write.` };
  if (item.status === 'complete') return { title: 'Research ready', body: `${who} is ready to read.` };
  return null;
}
