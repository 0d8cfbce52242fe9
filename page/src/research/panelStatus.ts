// What the research list shows for a report or a comparable, and when it polls: pure decisions, kept
// apart from the panel so they can be read (and tested) as tables.
import { reportItemInProgress, reportItemOpens, type ComparableReport, type ReportItem } from '../lib/researchRecords';

export const RESEARCH_POLL_MS = 6_000;

export type StatusCell =
  | { kind: 'none' }
  | { kind: 'spinner'; text: string; tooltip?: string }
  | { kind: 'failed'; text: string }
  | { kind: 'action'; action: 'review' | 'retry-summary' | 'retry-index'; text: string; tooltip?: string };

/** The status at a row's right end; the first matching condition wins. */
export function reportStatusCell(item: ReportItem): StatusCell {
  switch (item.status) {
    case 'running':
      return item.providerStatus === 'queued'
        ? { kind: 'spinner', text: 'Queued', tooltip: 'Waiting for the research provider to start. It will pick up on its own.' }
        : { kind: 'spinner', text: 'Running' };
    case 'failed':
      return { kind: 'failed', text: 'Failed' };
    case 'finalizing':
      return { kind: 'spinner', text: 'Finalizing' };
    case 'awaiting_selection':
      return { kind: 'action', action: 'review', text: 'Review comparables' };
    case 'complete':
      if (item.summaryStatus === 'running' || item.summaryStatus === 'pending') return { kind: 'spinner', text: 'Summarizing' };
      if (item.summaryStatus === 'failed')
        return {
          kind: 'action',
          action: 'retry-summary',
          text: 'Retry summary',
          tooltip: item.failureReason || 'The summary could not be written.',
        };
      if (item.indexState === 'indexing')
        return {
          kind: 'spinner',
          text: 'Indexing',
          tooltip: 'The report is ready to read. The chat can answer from it once indexing finishes.',
        };
      if (item.indexState === 'failed')
        return {
          kind: 'action',
          action: 'retry-index',
          text: 'Retry index',
          tooltip: `Indexing failed: ${item.indexError || 'no reason recorded'}`,
        };
      return { kind: 'none' };
    default:
      return { kind: 'none' };
  }
}

/** Whether the list is polled for this item. Pending and awaiting-selection items wait on something else. */
export function listNeedsPoll(items: ReportItem[] | null): boolean {
  return !!items && items.some(reportItemInProgress);
}

export type RowOpen = 'report' | 'review' | null;

export function rowOpens(item: ReportItem): RowOpen {
  if (reportItemOpens(item)) return 'report';
  if (item.status === 'awaiting_selection') return 'review';
  return null;
}

export function rowTooltip(item: ReportItem): string {
  if (item.status === 'failed') return 'This run failed — open it for the reason';
  if (item.status === 'awaiting_selection') return 'Review the comparable set before this continues';
  return item.name;
}

/** Copy and download wait until the chat can read the report too. */
export const hasReportTools = (item: ReportItem): boolean => item.status === 'complete' && item.indexState === 'indexed';

export const isReadableComparable = (comparable: ComparableReport): boolean =>
  comparable.status === 'completed' && typeof comparable.summary === 'string' && comparable.summary.trim() !== '';

/** The status of a compared company, in the list and in the report reader. */
export function comparableStatusCell(comparable: ComparableReport): StatusCell {
  if (comparable.status === 'failed') return { kind: 'failed', text: 'Failed' };
  if (isReadableComparable(comparable)) return { kind: 'none' };
  if (comparable.status === 'completed') return { kind: 'spinner', text: 'Summarizing' };
  return { kind: 'spinner', text: 'Running' };
}

/** The expanded report's comparables are reloaded while any of them may still change. */
export function comparablesNeedPoll(item: ReportItem, comparables: ComparableReport[] | null | undefined): boolean {
  if (item.status === 'running' || item.status === 'finalizing') return true;
  return (comparables ?? []).some((c) => c.status !== 'failed' && !isReadableComparable(c));
}

export const comparableKey = (reportCuid: string, itemIndex: number): string => `${reportCuid}:${itemIndex}`;
