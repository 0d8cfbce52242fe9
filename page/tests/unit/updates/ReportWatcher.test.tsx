import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { REPORT_POLL_MS, ReportWatcher } from '../../../src/updates/ReportWatcher';
import { deferred, installFakeBridge, type FakeBridge } from '../../support/fakeBridge';
import { installSlowBridge } from '../../support/slowBridge';
import { installNotificationStub, type NotificationStub } from './notificationStub';

const entry = (reportUuid: string, projectUuid = 'p1', name = 'Market map', projectName = 'Acme') => ({
  reportUuid,
  projectUuid,
  name,
  projectName,
});
const settle = () => act(async () => {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
});
const nextPoll = async () => {
  await act(async () => vi.advanceTimersByTime(REPORT_POLL_MS));
  await settle();
};

let bridge: FakeBridge;
let notifications: NotificationStub;
let walletEvents: number;
const countWallet = () => (walletEvents += 1);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
  bridge = installFakeBridge();
  notifications = installNotificationStub('granted');
  walletEvents = 0;
  window.addEventListener('billing:wallet-changed', countWallet);
});
afterEach(() => {
  window.removeEventListener('billing:wallet-changed', countWallet);
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('ReportWatcher', () => {
  it.each([
    ['failed, summary failed too', { status: 'failed', summaryStatus: 'failed' }, { title: 'Research failed', body: 'Market map — Acme did not complete.' }],
    ['complete, summary failed', { status: 'complete', summaryStatus: 'failed' }, { title: 'Research needs attention', body: 'Market map — Acme finished, but the summary failed to write.' }],
    ['complete', { status: 'complete', summaryStatus: 'complete' }, { title: 'Research ready', body: 'Market map — Acme is ready to read.' }],
    ['waiting for a selection', { status: 'awaiting_selection' }, null],
    ['removed from its project', null, null],
  ])('a report that left: %s', async (_, item, notice) => {
    bridge.on('reports_active', { items: [entry('r1')] });
    bridge.on('project_reports', { items: item ? [{ uuid: 'r1', ...item }, { uuid: 'other', status: 'failed' }] : [] });
    render(<ReportWatcher />);
    await settle();
    expect(notifications.shown).toEqual([]); // the first poll never notifies
    bridge.on('reports_active', { items: [] });
    await nextPoll();
    expect(bridge.calls.find((c) => c.cmd === 'project_reports')?.args).toEqual({ projectUuid: 'p1' });
    expect(notifications.shown).toEqual(notice ? [notice] : []);
    expect(walletEvents).toBe(1);
  });

  it('two reports ending together give two notifications and one wallet event', async () => {
    bridge.on('reports_active', { items: [entry('r1'), entry('r2', 'p2', 'Peers', 'Globex'), entry('r3')] });
    bridge.on('project_reports', (args: Record<string, unknown>) => ({
      items: [{ uuid: args.projectUuid === 'p1' ? 'r1' : 'r2', status: 'complete' }],
    }));
    render(<ReportWatcher />);
    await settle();
    bridge.on('reports_active', { items: [entry('r3')] });
    await nextPoll();
    expect(notifications.shown.map((n) => n.body)).toEqual(['Market map — Acme is ready to read.', 'Peers — Globex is ready to read.']);
    expect(walletEvents).toBe(1);
    await nextPoll(); // nothing left this time
    expect(walletEvents).toBe(1);
  });

  it('after a failed poll, the next successful one still notices what ended', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    bridge.on('reports_active', { items: [entry('r1')] });
    bridge.on('project_reports', { items: [{ uuid: 'r1', status: 'complete' }] });
    render(<ReportWatcher />);
    await settle();
    bridge.on('reports_active', () => Promise.reject('request failed: offline'));
    await nextPoll();
    expect(log).toHaveBeenCalledWith('[reports] active-report poll failed:', 'request failed: offline');
    expect(walletEvents).toBe(0);
    bridge.on('reports_active', { items: [] });
    await nextPoll();
    expect(notifications.shown).toHaveLength(1);
  });

  it('overlapping polls answered out of order notify a report once', async () => {
    bridge.on('reports_active', { items: [entry('r1')] });
    bridge.on('project_reports', { items: [{ uuid: 'r1', status: 'complete' }] });
    render(<ReportWatcher />);
    await settle();
    // The second poll is slow and answers after the third, with the stale list.
    const slow = deferred();
    bridge.on('reports_active', () => slow.promise);
    await nextPoll();
    bridge.on('reports_active', { items: [] });
    await nextPoll();
    expect(notifications.shown).toHaveLength(1);
    slow.resolve({ items: [entry('r1')] });
    await settle();
    bridge.on('reports_active', { items: [] });
    await nextPoll();
    expect(notifications.shown).toHaveLength(1);
  });

  it('a stale poll answer that makes a running report look gone is ignored; the report is told once when it ends', async () => {
    const slow = installSlowBridge();
    const reports = new Map([['r1', 'running']]);
    slow.on('reports_active', () => ({ items: [...reports].filter(([, status]) => status === 'running').map(([uuid]) => entry(uuid)) }));
    slow.on('project_reports', () => ({ items: [...reports].map(([uuid, status]) => ({ uuid, status })) }));
    render(<ReportWatcher />);
    await settle();
    slow.hold('reports_active');
    await nextPoll(); // asks while only r1 runs, and answers late
    slow.prompt('reports_active');
    reports.set('r2', 'running');
    await nextPoll(); // sees r1 and r2
    slow.release('reports_active');
    await settle();
    expect(slow.commands().filter((c) => c === 'project_reports')).toEqual([]);
    expect(walletEvents).toBe(0);

    reports.set('r2', 'complete');
    await nextPoll();
    await nextPoll();
    expect(notifications.shown).toEqual([{ title: 'Research ready', body: 'Market map — Acme is ready to read.' }]);
    expect(walletEvents).toBe(1);
  });

  it('a report that leaves to wait for the choice of comparables is told when it comes back and ends', async () => {
    bridge.on('reports_active', { items: [entry('r1')] });
    bridge.on('project_reports', { items: [{ uuid: 'r1', status: 'awaiting_selection' }] });
    render(<ReportWatcher />);
    await settle();
    bridge.on('reports_active', { items: [] });
    await nextPoll();
    expect(notifications.shown).toEqual([]);
    bridge.on('reports_active', { items: [entry('r1')] });
    await nextPoll();
    bridge.on('project_reports', { items: [{ uuid: 'r1', status: 'complete' }] });
    bridge.on('reports_active', { items: [] });
    await nextPoll();
    await nextPoll();
    expect(notifications.shown).toEqual([{ title: 'Research ready', body: 'Market map — Acme is ready to read.' }]);
    expect(walletEvents).toBe(2); // one for each time it left
  });

  it('logs a failed outcome look-up and shows nothing; denied notifications stay silent', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    bridge.on('reports_active', { items: [entry('r1'), entry('r2')] });
    bridge.on('project_reports', () => Promise.reject('request failed: timeout'));
    notifications.setPermission('denied');
    render(<ReportWatcher />);
    await settle();
    bridge.on('reports_active', { items: [entry('r2')] });
    await nextPoll();
    expect(log).toHaveBeenCalledWith('[reports] completion check failed:', 'request failed: timeout');
    bridge.on('project_reports', { items: [{ uuid: 'r2', status: 'complete' }] });
    log.mockClear();
    bridge.on('reports_active', { items: [] });
    await nextPoll();
    expect(notifications.shown).toEqual([]);
    expect(log).not.toHaveBeenCalled();
  });

  it('stops polling when unmounted and ignores a poll still running', async () => {
    const slow = deferred();
    bridge.on('reports_active', () => slow.promise);
    const view = render(<ReportWatcher />);
    view.unmount();
    slow.resolve({ items: [entry('r1')] });
    await settle();
    await nextPoll();
    expect(bridge.commands()).toEqual(['reports_active']);
  });
});
