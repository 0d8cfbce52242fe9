import { describe, expect, it } from 'vitest';
import {
  comparableStatusCell,
  comparablesNeedPoll,
  hasReportTools,
  listNeedsPoll,
  reportStatusCell,
  rowOpens,
  rowTooltip,
} from '../../../src/research/panelStatus';
import { reportItemInProgress, type ReportItem } from '../../../src/lib/researchRecords';

const item = (fields: Partial<ReportItem>): ReportItem => ({ uuid: 'r1', cuid: 'c1', name: 'Profile', ...fields });

describe('status cells', () => {
  it.each<[Partial<ReportItem>, string, string, string?]>([
    [{ status: 'running', providerStatus: 'queued' }, 'spinner', 'Queued', 'Waiting for the research provider to start. It will pick up on its own.'],
    [{ status: 'running' }, 'spinner', 'Running'],
    [{ status: 'failed', summaryStatus: 'failed' }, 'failed', 'Failed'],
    [{ status: 'finalizing' }, 'spinner', 'Finalizing'],
    [{ status: 'awaiting_selection' }, 'action', 'Review comparables'],
    [{ status: 'complete', summaryStatus: 'pending', indexState: 'failed' }, 'spinner', 'Summarizing'],
    [{ status: 'complete', summaryStatus: 'running' }, 'spinner', 'Summarizing'],
    [{ status: 'complete', summaryStatus: 'failed', failureReason: 'Model timed out' }, 'action', 'Retry summary', 'Model timed out'],
    [{ status: 'complete', summaryStatus: 'failed' }, 'action', 'Retry summary', 'The summary could not be written.'],
    [{ status: 'complete', summaryStatus: 'done', indexState: 'indexing' }, 'spinner', 'Indexing', 'The report is ready to read. The chat can answer from it once indexing finishes.'],
    [{ status: 'complete', indexState: 'failed', indexError: 'quota' }, 'action', 'Retry index', 'Indexing failed: quota'],
    [{ status: 'complete', indexState: 'failed' }, 'action', 'Retry index', 'Indexing failed: no reason recorded'],
    [{ status: 'complete', indexState: 'indexed' }, 'none', ''],
    [{ status: 'pending' }, 'none', ''],
  ])('%j shows %s %j', (fields, kind, text, tooltip) => {
    const cell = reportStatusCell(item(fields));
    expect(cell.kind).toBe(kind);
    if (cell.kind !== 'none') {
      expect(cell.text).toBe(text);
      expect('tooltip' in cell ? cell.tooltip : undefined).toBe(tooltip);
    }
  });
});

describe('poll conditions', () => {
  it.each<[Partial<ReportItem>, boolean]>([
    [{ status: 'running' }, true],
    [{ status: 'finalizing' }, true],
    [{ status: 'complete', summaryStatus: 'running' }, true],
    [{ status: 'complete', summaryStatus: 'pending' }, true],
    [{ status: 'complete', indexState: 'indexing' }, true],
    [{ status: 'complete', summaryStatus: 'failed', indexState: 'indexed' }, false],
    [{ status: 'complete', indexState: 'indexed' }, false],
    [{ status: 'pending' }, false],
    [{ status: 'awaiting_selection' }, false],
    [{ status: 'failed', summaryStatus: 'pending' }, false],
  ])('%j in progress: %s', (fields, busy) => expect(reportItemInProgress(item(fields))).toBe(busy));

  it('polls a list while any item is in progress, never an unknown list', () => {
    expect(listNeedsPoll(null)).toBe(false);
    expect(listNeedsPoll([item({ status: 'pending' }), item({ status: 'awaiting_selection' })])).toBe(false);
    expect(listNeedsPoll([item({ status: 'complete' }), item({ status: 'running' })])).toBe(true);
  });

  it.each([
    [{ status: 'running' }, [], true],
    [{ status: 'complete' }, [{ itemIndex: 0, name: 'A', status: 'completed', summary: 'x' }], false],
    [{ status: 'complete' }, [{ itemIndex: 0, name: 'A', status: 'failed' }], false],
    [{ status: 'complete' }, [{ itemIndex: 0, name: 'A', status: 'completed', summary: ' ' }], true],
    [{ status: 'complete' }, [{ itemIndex: 0, name: 'A', status: 'queued' }], true],
    [{ status: 'complete' }, null, false],
  ])('comparables of %j with %j are polled: %s', (fields, comparables, polled) => {
    expect(comparablesNeedPoll(item(fields), comparables)).toBe(polled);
  });
});

describe('rows', () => {
  it.each<[Partial<ReportItem>, string | null, string]>([
    [{ status: 'complete' }, 'report', 'Profile'],
    [{ status: 'failed' }, 'report', 'This run failed — open it for the reason'],
    [{ status: 'finalizing' }, 'report', 'Profile'],
    [{ status: 'running', hasComparables: true }, 'report', 'Profile'],
    [{ status: 'running' }, null, 'Profile'],
    [{ status: 'pending' }, null, 'Profile'],
    [{ status: 'awaiting_selection' }, 'review', 'Review the comparable set before this continues'],
  ])('%j opens %s with tooltip %j', (fields, opens, tooltip) => {
    expect(rowOpens(item(fields))).toBe(opens);
    expect(rowTooltip(item(fields))).toBe(tooltip);
  });

  it('offers copy and download only once a complete report is indexed', () => {
    expect(hasReportTools(item({ status: 'complete', indexState: 'indexing' }))).toBe(false);
    expect(hasReportTools(item({ status: 'complete', indexState: 'indexed' }))).toBe(true);
  });

  it.each([
    [{ status: 'failed' }, 'failed', 'Failed'],
    [{ status: 'completed', summary: '' }, 'spinner', 'Summarizing'],
    [{ status: 'completed', summary: 'Done.' }, 'none', undefined],
    [{ status: 'researching' }, 'spinner', 'Running'],
  ])('a comparable %j shows %s', (fields, kind, text) => {
    const cell = comparableStatusCell({ itemIndex: 0, name: 'A', ...fields });
    expect(cell.kind).toBe(kind);
    expect('text' in cell ? cell.text : undefined).toBe(text);
  });
});
