import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  cacheReport,
  cacheReportList,
  comparableReportMarkdown,
  dropCachedReport,
  fullReportMarkdown,
  readCachedReport,
  readCachedReportList,
  REPORT_INDEX_KEY,
  reportMarkdown,
  type ReportCacheEntry,
} from '../../../src/research/reportCache';
import type { Report } from '../../../src/lib/researchRecords';

const report = (uuid: string, fields: Partial<Report> = {}): Report => ({ uuid, name: uuid, status: 'complete', ...fields });
/** A report whose stored JSON is exactly `size` characters long. */
function sized(uuid: string, size: number): Report {
  const base = JSON.stringify(report(uuid, { markdown: '' })).length;
  return report(uuid, { markdown: 'x'.repeat(size - base) });
}
const index = (): ReportCacheEntry[] => JSON.parse(localStorage.getItem(REPORT_INDEX_KEY) ?? '[]');
const stored = () => index().map((e) => e.key.replace('tavlo.report.', ''));

let now = 1_000;
beforeEach(() => {
  now = 1_000;
  vi.spyOn(Date, 'now').mockImplementation(() => now);
});
afterEach(() => vi.restoreAllMocks());

describe('what is cached', () => {
  it.each<[Partial<Report>, boolean]>([
    [{ status: 'running' }, false],
    [{ status: 'failed' }, false],
    [{ status: 'awaiting_selection' }, false],
    [{ auditStatus: 'pending' }, false],
    [{ auditStatus: 'running' }, false],
    [{ uuid: '' }, false],
    [{ auditStatus: 'failed' }, true],
    [{ auditStatus: 'complete' }, true],
    [{}, true],
  ])('a report with %j is stored: %s', (fields, kept) => {
    cacheReport(report('r1', fields));
    expect(readCachedReport(fields.uuid ?? 'r1') !== null).toBe(kept);
  });

  it('storing a cached report again replaces its entry and makes it the newest', () => {
    cacheReport(report('a'));
    now = 2_000;
    cacheReport(report('b'));
    now = 3_000;
    cacheReport(report('a', { name: 'Alpha' }));
    expect(stored()).toEqual(['b', 'a']);
    expect(readCachedReport('a')?.name).toBe('Alpha');
  });

  it('reading a report that is not cached leaves the index alone', () => {
    cacheReport(report('a'));
    const before = localStorage.getItem(REPORT_INDEX_KEY);
    now = 9_000;
    expect(readCachedReport('missing')).toBeNull();
    expect(localStorage.getItem(REPORT_INDEX_KEY)).toBe(before);
  });

  it('an entry that does not parse reads as null', () => {
    localStorage.setItem('tavlo.report.bad', '{oops');
    expect(readCachedReport('bad')).toBeNull();
  });

  it('dropping a report removes its entry and its index line', () => {
    cacheReport(report('a'));
    cacheReport(report('b'));
    dropCachedReport('a');
    expect(readCachedReport('a')).toBeNull();
    expect(stored()).toEqual(['b']);
  });
});

describe('eviction within 2,000,000 characters', () => {
  it.each<{ name: string; steps: (() => void)[]; left: string[]; total?: number }>([
    {
      name: 'three of 900,000: the least recently read goes',
      steps: [() => cacheReport(sized('a', 900_000)), () => cacheReport(sized('b', 900_000)), () => cacheReport(sized('c', 900_000))],
      left: ['b', 'c'],
      total: 1_800_000,
    },
    {
      name: 'a read keeps the older report alive',
      steps: [
        () => cacheReport(sized('a', 900_000)),
        () => cacheReport(sized('b', 900_000)),
        () => void readCachedReport('a'),
        () => cacheReport(sized('c', 900_000)),
      ],
      left: ['a', 'c'],
    },
    {
      name: 'one report over the budget evicts every other and stays',
      steps: [() => cacheReport(sized('a', 100)), () => cacheReport(sized('b', 100)), () => cacheReport(sized('big', 2_500_000))],
      left: ['big'],
      total: 2_500_000,
    },
  ])('$name', ({ steps, left, total }) => {
    for (const step of steps) {
      now += 1_000;
      step();
    }
    expect(stored().sort()).toEqual([...left].sort());
    for (const uuid of left) expect(localStorage.getItem(`tavlo.report.${uuid}`)).not.toBeNull();
    if (total !== undefined) expect(index().reduce((sum, e) => sum + e.bytes, 0)).toBe(total);
  });

  it('a refused write empties the report cache but leaves the lists', () => {
    cacheReport(report('a'));
    cacheReportList('p1', [{ uuid: 'a', cuid: 'c', name: 'A' }]);
    const setItem = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key: string, value: string) {
      if (key === 'tavlo.report.big') throw new DOMException('full', 'QuotaExceededError');
      return setItem.call(this, key, value);
    });
    cacheReport(report('big'));
    expect(localStorage.getItem('tavlo.report.a')).toBeNull();
    expect(localStorage.getItem('tavlo.report.big')).toBeNull();
    expect(localStorage.getItem(REPORT_INDEX_KEY)).toBeNull();
    expect(readCachedReportList('p1')).toHaveLength(1);
  });

  it('an index that does not parse counts as empty', () => {
    localStorage.setItem(REPORT_INDEX_KEY, 'not json');
    cacheReport(report('a'));
    expect(stored()).toEqual(['a']);
  });
});

describe('report lists', () => {
  it('round-trips a list and answers null for none or a broken one', () => {
    cacheReportList('p1', [{ uuid: 'a', cuid: 'c', name: 'A' }]);
    expect(readCachedReportList('p1')).toEqual([{ uuid: 'a', cuid: 'c', name: 'A' }]);
    expect(readCachedReportList('p2')).toBeNull();
    localStorage.setItem('tavlo.reports.p3', '{');
    expect(readCachedReportList('p3')).toBeNull();
  });
});

describe('reportMarkdown', () => {
  it('matches the golden text of a full report', () => {
    const golden = readFileSync(join(process.cwd(), 'tests/unit/research/fixtures/report.golden.md'), 'utf8');
    const text = fullReportMarkdown({
      uuid: 'r1',
      name: 'Northwind Logistics — company profile',
      markdown:
        '\n  Northwind runs contract logistics in four Nordic countries [1 – Annual report](https://site.test/annual).\n\n**Revenue**grew 11% in Q3.  \n',
      research: '- Founded 1998 in Gothenburg.\n- 14 warehouses.\n\n',
      audit: { model: 'auditor-2', document: '  All claims trace to the research.\n', research: 'ignored' },
    });
    expect(text).toBe(golden);
  });

  it('fills in what is missing and leaves an audit without a document out', () => {
    expect(reportMarkdown({ name: 'Alpha', audit: { document: ' Checked. ' } })).toBe(
      '# Alpha\n\n## Summary\n\n_The summary has not been written yet._\n\n## Research\n\n_No research findings are attached._\n\n## Audit\n\nChecked.',
    );
    for (const audit of [{ error: 'timeout' }, { model: 'm', document: '  ' }, null])
      expect(reportMarkdown({ name: 'A', summary: 'S', research: 'R', audit })).toBe('# A\n\n## Summary\n\nS\n\n## Research\n\nR');
  });

  it('reads a compared company by its own fields', () => {
    expect(comparableReportMarkdown({ itemIndex: 0, name: 'Fjord', summary: 'Close peer.', research: 'Nine sites.' })).toBe(
      '# Fjord\n\n## Summary\n\nClose peer.\n\n## Research\n\nNine sites.',
    );
  });
});
