import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { sendPageEvent } from '../../../src/lib/pageEvents';
import type { ReportItem } from '../../../src/lib/researchRecords';
import { toast } from '../../../src/lib/ui/sonner';
import { ResearchPanel } from '../../../src/research/ResearchPanel';
import { cacheReportList } from '../../../src/research/reportCache';
import { deferred, installFakeBridge, type Deferred } from '../../support/fakeBridge';
import { installSlowBridge } from '../../support/slowBridge';

afterEach(() => vi.restoreAllMocks());

const profile: ReportItem = { uuid: 'r1', cuid: 'c1', name: 'Company profile', status: 'complete', indexState: 'indexed' };
const peers: ReportItem = { uuid: 'r2', cuid: 'c2', name: 'Peer comparison', status: 'awaiting_selection' };
const risks: ReportItem = { uuid: 'r3', cuid: 'c3', name: 'Risk review', status: 'complete', summaryStatus: 'failed' };

function renderPanel(overrides: Partial<Parameters<typeof ResearchPanel>[0]> = {}) {
  const props = {
    projectUuid: 'p1',
    projectName: 'Northwind',
    projectSubjectKind: 'company',
    openReportUuid: null,
    onReportGone: vi.fn(),
    onOpenReport: vi.fn(),
    onOpenComparable: vi.fn(),
    ...overrides,
  };
  return { props, ...render(<ResearchPanel {...props} />) };
}

const rowNames = () => screen.queryAllByRole('listitem').map((li) => li.querySelector('[data-slot=report-row-open], span')?.textContent);

describe('the list', () => {
  it('shows the cached rows at once and keeps them when the reload fails', async () => {
    cacheReportList('p1', [profile]);
    const bridge = installFakeBridge().on('project_reports', () => Promise.reject('request failed: offline'));
    renderPanel();
    expect(rowNames()).toEqual(['Company profile']);
    expect(await screen.findByText('request failed: offline')).toBeTruthy();
    expect(rowNames()).toEqual(['Company profile']);
    expect(bridge.calls[0]).toEqual({ cmd: 'project_reports', args: { projectUuid: 'p1' } });
  });

  it('an older answer never replaces the list a newer reload set', async () => {
    const answers: Deferred[] = [];
    installFakeBridge().on('project_reports', () => {
      answers.push(deferred());
      return answers.at(-1)!.promise;
    });
    renderPanel();
    act(() => sendPageEvent('project:research-started', 'p1'));
    act(() => sendPageEvent('project:research-started', 'other-project'));
    expect(answers).toHaveLength(2);
    await act(async () => answers[1].resolve({ items: [profile, peers] }));
    await act(async () => answers[0].resolve({ items: [] }));
    expect(rowNames()).toEqual(['Company profile', 'Peer comparison']);
  });

  it('after a project switch the old project\'s answer is dropped and its ask still out does not stop the new poll', async () => {
    vi.useFakeTimers();
    try {
      const running: ReportItem = { uuid: 'r4', cuid: 'c4', name: 'Market map', status: 'running' };
      const slow = installSlowBridge()
        .on('project_reports', ({ projectUuid }: Record<string, unknown>) => ({ items: projectUuid === 'p1' ? [profile] : [running] }))
        .hold('project_reports');
      const { props, rerender } = renderPanel();
      rerender(<ResearchPanel {...props} projectUuid="p2" />);
      expect(slow.heldArgs('project_reports')).toEqual([{ projectUuid: 'p1' }, { projectUuid: 'p2' }]);
      await act(async () => void slow.release('project_reports', -1));
      expect(rowNames()).toEqual(['Market map']);
      await act(() => vi.advanceTimersByTimeAsync(6_000));
      expect(slow.heldArgs('project_reports')).toEqual([{ projectUuid: 'p1' }, { projectUuid: 'p2' }]);
      await act(async () => void slow.release('project_reports', 0));
      expect(rowNames()).toEqual(['Market map']);
    } finally {
      vi.useRealTimers();
    }
  });

  it('tells the workspace when the open report is no longer listed', async () => {
    installFakeBridge().on('project_reports', { items: [profile] });
    const { props } = renderPanel({ openReportUuid: 'gone-report' });
    await waitFor(() => expect(props.onReportGone).toHaveBeenCalled());
  });
});

describe('actions', () => {
  it('rolls an optimistic removal back when the service refuses it', async () => {
    const refusal = deferred();
    const bridge = installFakeBridge()
      .on('project_reports', { items: [risks, profile] })
      .on('project_report_remove', () => refusal.promise);
    renderPanel();
    await screen.findByText('Company profile');
    fireEvent.click(screen.getByRole('button', { name: 'Remove Company profile' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Remove research' }));
    await waitFor(() => expect(rowNames()).toEqual(['Risk review']));
    await act(async () => refusal.reject('/v1/projects/report/remove returned 500 Internal Server Error: {}'));
    expect(rowNames()).toEqual(['Risk review', 'Company profile']);
    expect(screen.getByText('Could not remove Company profile: /v1/projects/report/remove returned 500 Internal Server Error: {}')).toBeTruthy();
    expect(bridge.calls.find((c) => c.cmd === 'project_report_remove')?.args).toEqual({ projectUuid: 'p1', reportUuid: 'r1' });
  });

  it('a second press while a retry runs does nothing', async () => {
    const retry = deferred();
    const bridge = installFakeBridge()
      .on('project_reports', { items: [risks] })
      .on('project_report_summary_retry', () => retry.promise);
    renderPanel();
    const button = await screen.findByRole('button', { name: 'Retry summary' });
    fireEvent.click(button);
    fireEvent.click(button);
    expect(bridge.commands().filter((c) => c === 'project_report_summary_retry')).toHaveLength(1);
    await act(async () => retry.resolve(null));
    expect(await screen.findByText('Summarizing')).toBeTruthy();
  });

  it.each([
    ['a successful write', () => Promise.resolve(), true],
    ['a refused write', () => Promise.reject(new Error('Write permission denied.')), false],
  ])('copying confirms only %s', async (_, write, confirmed) => {
    const success = vi.spyOn(toast, 'success').mockImplementation(() => 1);
    const writeText = vi.fn(write);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    installFakeBridge()
      .on('project_reports', { items: [profile] })
      .on('project_report', { uuid: 'r1', name: 'Company profile', markdown: 'S', research: 'R' });
    renderPanel();
    await screen.findByText('Company profile');
    fireEvent.click(screen.getByRole('button', { name: 'Copy raw markdown' }));
    await waitFor(() => expect(writeText).toHaveBeenCalledWith('# Company profile\n\n## Summary\n\nS\n\n## Research\n\nR'));
    if (confirmed) await waitFor(() => expect(success).toHaveBeenCalledWith('Company profile content saved to your clipboard.'));
    else {
      expect(await screen.findByText('Write permission denied.')).toBeTruthy();
      expect(success).not.toHaveBeenCalled();
    }
  });

  it('rolls a comparable removal back when the service refuses it', async () => {
    const fanOut: ReportItem = { uuid: 'r4', cuid: 'c4', name: 'Peers', status: 'complete', hasComparables: true, indexState: 'indexed' };
    installFakeBridge()
      .on('project_reports', { items: [fanOut] })
      .on('project_report', {
        uuid: 'r4',
        name: 'Peers',
        comparables: [
          { itemIndex: 0, name: 'Fjord', status: 'completed', summary: 'x' },
          { itemIndex: 1, name: 'Baltic', status: 'completed', summary: 'y' },
        ],
      })
      .on('project_report_comparable_remove', () => Promise.reject('not allowed'));
    renderPanel();
    fireEvent.click(await screen.findByRole('button', { name: 'Show the comparable set' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Remove Fjord' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Remove comparable' }));
    expect(await screen.findByText('Could not remove Fjord: not allowed')).toBeTruthy();
    const names = screen.getAllByRole('button', { name: /^(Fjord|Baltic)$/ }).map((b) => b.textContent);
    expect(names).toEqual(['Fjord', 'Baltic']);
  });
});

describe('run requests', () => {
  it('opens the run dialog only for its own project and a named product', async () => {
    const bridge = installFakeBridge()
      .on('project_reports', { items: [] })
      .on('project_run_preflight', { orderable: true, fields: [{ name: 'focus', required: false, resolved: false, value: '' }] });
    renderPanel();
    await screen.findByText('Agent findings collect here, each cited back to a source.');
    act(() => sendPageEvent('project:run-requested', { projectUuid: 'p2', sku: 'x', name: 'Other', focus: null }));
    act(() => sendPageEvent('project:run-requested', { projectUuid: 'p1', sku: null, name: 'No sku', focus: null }));
    expect(bridge.commands()).not.toContain('project_run_preflight');
    act(() => sendPageEvent('project:run-requested', { projectUuid: 'p1', sku: 'profile', name: 'Company profile', focus: 'Margins' }));
    const dialog = await screen.findByRole('dialog', { name: 'Run Company profile?' });
    await waitFor(() => expect((within(dialog).getByLabelText(/Focus/) as HTMLTextAreaElement).value).toBe('Margins'));
  });
});

describe('rows by keyboard and pointer', () => {
  it('opens a row from its name by Enter or a press anywhere on it, never from its tools', async () => {
    const user = userEvent.setup();
    installFakeBridge().on('project_reports', { items: [profile] });
    const { props } = renderPanel();
    const name = await screen.findByRole('button', { name: 'Company profile' });
    name.focus();
    await user.keyboard('{Enter}');
    expect(props.onOpenReport).toHaveBeenCalledTimes(1);

    await user.click(name.closest('[data-status]')!);
    expect(props.onOpenReport).toHaveBeenCalledTimes(2);

    await user.click(screen.getByRole('button', { name: 'Remove Company profile' }));
    await screen.findByRole('alertdialog', { name: 'Remove this research?' });
    expect(props.onOpenReport).toHaveBeenCalledTimes(2);
    // No control holds another: the name's button is the row's only handle.
    expect(name.closest('[data-status]')!.getAttribute('role')).toBeNull();
  });
});
