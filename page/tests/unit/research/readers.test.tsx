import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { Report } from '../../../src/lib/researchRecords';
import { ComparableReportReader } from '../../../src/research/ComparableReportReader';
import { cacheReport, readCachedReport } from '../../../src/research/reportCache';
import { ReportReader } from '../../../src/research/ReportReader';
import { deferred, installFakeBridge } from '../../support/fakeBridge';
import { installSlowBridge } from '../../support/slowBridge';


const finished: Report = {
  uuid: 'r1',
  name: 'Company profile',
  status: 'complete',
  auditStatus: 'complete',
  markdown: 'Cached summary [1 – Annual report](https://site.test/annual).',
  research: 'Research text.',
  audit: { model: 'auditor-2', document: 'All claims hold.' },
  entityFacts: { available: true, provider: 'registry', source: 'Bolagsverket', fields: { employees: '1,240' } },
};

const summaryText = () => document.querySelector('.md')?.textContent ?? '';
const renderReader = (reportUuid = 'r1') =>
  render(<ReportReader projectUuid="p1" reportUuid={reportUuid} onBack={vi.fn()} onOpenComparable={vi.fn()} />);

describe('ReportReader', () => {
  it('shows the cached copy at once, then the service answer', async () => {
    cacheReport(finished);
    const answer = deferred();
    installFakeBridge().on('project_report', () => answer.promise);
    renderReader();
    expect(summaryText()).toContain('Cached summary');
    expect(screen.queryByText('Loading…')).toBeNull();
    await act(async () => answer.resolve({ ...finished, markdown: 'Fresh summary.' }));
    expect(screen.getByText('Fresh summary.')).toBeTruthy();
  });

  it.each([
    ['/v1/projects/report returned 404 Not Found: {"error":{"code":"NOT_FOUND"}}'],
    ['/v1/projects/report returned 410 Gone: {"error":{"code":"NOT_FOUND"}}'],
  ])('a report the service no longer has drops its cached copy (%s)', async (failure) => {
    cacheReport(finished);
    installFakeBridge().on('project_report', () => Promise.reject(failure));
    renderReader();
    expect(await screen.findByText('This report is no longer available. It may have been deleted or replaced by a newer run.')).toBeTruthy();
    expect(readCachedReport('r1')).toBeNull();
  });

  it('a network failure keeps the cached copy without an error', async () => {
    cacheReport(finished);
    const failure = deferred();
    installFakeBridge().on('project_report', () => failure.promise);
    renderReader();
    await act(async () => failure.reject('request failed: connection refused'));
    expect(summaryText()).toContain('Cached summary');
    expect(screen.queryByText(/could not be loaded/)).toBeNull();
  });

  it('keeps asking while the report is being written and stops once it is finished', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      const answers: Report[] = [
        { ...finished, status: 'running', markdown: null },
        { ...finished, status: 'finalizing', markdown: null },
        { ...finished, markdown: 'The finished summary.' },
      ];
      const bridge = installFakeBridge().on('project_report', () => answers.shift() ?? finished);
      renderReader();
      for (let tick = 0; tick < 4; tick++) await act(async () => vi.advanceTimersByTime(6_000));
      expect(screen.getByText('The finished summary.')).toBeTruthy();
      expect(bridge.commands().filter((c) => c === 'project_report')).toHaveLength(3);
    } finally {
      vi.useRealTimers();
    }
  });

  it('a poll answered after 7 s lands although both timers tick meanwhile', async () => {
    vi.useFakeTimers();
    try {
      let written = false;
      const bridge = installSlowBridge()
        .on('project_report', () =>
          written ? { ...finished, markdown: 'The finished summary.' } : { ...finished, status: 'running', auditStatus: 'pending', markdown: null },
        )
        .delay('project_report', (_args, nth) => (nth === 0 ? 0 : 7_000));
      renderReader();
      await act(() => vi.advanceTimersByTimeAsync(0));
      expect(screen.getByText('The article is still being written.')).toBeTruthy();
      written = true;
      // The 6 s timer asks; the 8 s and 12 s ticks find that ask still out and wait for it.
      await act(() => vi.advanceTimersByTimeAsync(13_000));
      expect(screen.getByText('The finished summary.')).toBeTruthy();
      expect(bridge.commands().filter((c) => c === 'project_report')).toHaveLength(2);
    } finally {
      vi.useRealTimers();
    }
  });

  it('without a cached copy a failure shows its text', async () => {
    installFakeBridge().on('project_report', () => Promise.reject('request failed: connection refused'));
    renderReader();
    expect(await screen.findByText('That report could not be loaded.')).toBeTruthy();
    expect(screen.getByText('request failed: connection refused')).toBeTruthy();
  });

  it.each<[Partial<Report>, string]>([
    [{ status: 'failed', failureReason: 'The provider gave up.' }, 'The provider gave up.'],
    [{ status: 'awaiting_selection' }, 'Waiting on your selection.'],
    [{ status: 'running', markdown: '', comparables: [{ itemIndex: 0, name: 'Fjord', status: 'running' }] }, 'Each company below is being researched. The comprehensive report appears here once every comparison is in.'],
    [{ status: 'running', markdown: ' ' }, 'The article is still being written.'],
  ])('a report with %j shows %j', async (fields, text) => {
    installFakeBridge().on('project_report', { ...finished, ...fields });
    renderReader();
    expect(await screen.findByText(text)).toBeTruthy();
  });

  it('the company-database citation of the summary leads to the entity record', async () => {
    installFakeBridge().on('project_report', {
      ...finished,
      markdown: 'Staff count [2 – Bolagsverket](https://bolagsverket.test/)',
    });
    renderReader();
    fireEvent.click(await screen.findByText('Bolagsverket'));
    fireEvent.click(await screen.findByRole('button', { name: 'Show the entity record' }));
    expect(await screen.findByText('Entity record')).toBeTruthy();
    expect(screen.getByText('1,240')).toBeTruthy();
  });
});

describe('ComparableReportReader', () => {
  const comparison: Report = {
    uuid: 'r2',
    name: 'Peer comparison',
    status: 'complete',
    comparables: [
      { itemIndex: 0, name: 'Fjord', status: 'completed', summary: 'Fjord summary.', auditStatus: 'complete' },
      { itemIndex: 1, name: 'Nordic', status: 'failed' },
    ],
  };
  const renderCompany = (companyName: string) =>
    render(<ComparableReportReader projectUuid="p1" reportUuid="r2" companyName={companyName} onBack={vi.fn()} />);

  it.each([
    ['Fjord', 'Fjord summary.'],
    ['Nordic', 'Research on Nordic did not complete. The comprehensive report does not include it.'],
    ['Unknown Co', 'Unknown Co is not part of this comparison.'],
  ])('%s shows %j', async (name, text) => {
    installFakeBridge().on('project_report', comparison);
    renderCompany(name);
    expect(await screen.findByText(text)).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Peer comparison' })).toBeTruthy();
  });
});
