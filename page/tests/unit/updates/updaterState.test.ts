import { describe, expect, it } from 'vitest';
import type { AvailableUpdate } from '../../../src/lib/plugins';
import {
  checkEnded,
  checkFound,
  checkStarted,
  dismissed,
  downloadEvent,
  initialUpdaterState,
  installFailed,
  installStarted,
  progressPercent,
  type UpdaterState,
} from '../../../src/updates/updaterState';

const update = (version: string, rid = 1): AvailableUpdate => ({ rid, version, currentVersion: '0.1.13', date: null, body: null });
const at = (status: UpdaterState['status'], extra: Partial<UpdaterState> = {}): UpdaterState => ({
  ...initialUpdaterState,
  status,
  update: update('0.2.0'),
  ...extra,
});

describe('update prompt transitions', () => {
  it('a check moves only idle to checking, and back only from checking', () => {
    expect(checkStarted(initialUpdaterState).status).toBe('checking');
    for (const status of ['available', 'downloading', 'installing', 'error'] as const) {
      expect(checkStarted(at(status)).status).toBe(status);
      expect(checkEnded(at(status)).status).toBe(status);
    }
    expect(checkEnded(at('checking')).status).toBe('idle');
  });

  it.each([
    ['idle', 'available'],
    ['checking', 'available'],
    ['available', 'available'],
    ['error', 'available'],
    ['downloading', 'downloading'],
    ['installing', 'installing'],
  ] as const)('a found update from %s gives %s', (from, to) => {
    const { state } = checkFound(at(from, { dismissed: true }), update('0.2.0', 9));
    expect(state.status).toBe(to);
    if (to === 'available') expect(state.dismissed).toBe(false);
    else expect(state.held?.rid).toBe(9);
  });

  it('notifies once per version and releases the handle it replaces', () => {
    let step = checkFound(initialUpdaterState, update('0.2.0', 1));
    expect(step.notify).toBe('0.2.0');
    expect(step.release).toEqual([]);
    step = checkFound(dismissed(step.state), update('0.2.0', 2));
    expect(step.notify).toBeNull();
    expect(step.state.dismissed).toBe(false);
    expect(step.release.map((u) => u.rid)).toEqual([1]);
    expect(checkFound(step.state, update('0.3.0', 3)).notify).toBe('0.3.0');
  });

  it('counts progress; a missing length gives no percentage', () => {
    let state = installStarted(at('available'))!;
    expect(state.status).toBe('downloading');
    state = downloadEvent(state, { event: 'Started', data: { contentLength: 400 } });
    state = downloadEvent(state, { event: 'Progress', data: { chunkLength: 100 } });
    state = downloadEvent(state, { event: 'Progress', data: { chunkLength: 101 } });
    expect(progressPercent(state.progress)).toBe(50);
    expect(downloadEvent(state, { event: 'Finished' }).status).toBe('installing');
    const unknown = downloadEvent(installStarted(at('available'))!, { event: 'Started', data: { contentLength: null } });
    expect(progressPercent(downloadEvent(unknown, { event: 'Progress', data: { chunkLength: 5 } }).progress)).toBeNull();
    expect(progressPercent({ downloaded: 0, total: 0 })).toBeNull();
  });

  it('a second press while installing starts nothing', () => {
    expect(installStarted(at('downloading'))).toBeNull();
    expect(installStarted(at('installing'))).toBeNull();
    expect(installStarted({ ...initialUpdaterState, status: 'available' })).toBeNull();
  });

  it('a check answered during an install is applied only when the install fails', () => {
    const downloading = installStarted(at('available', { lastNotified: '0.2.0' }))!;
    const held = checkFound(downloading, update('0.2.1', 7));
    expect(held.state.status).toBe('downloading');
    expect(held.notify).toBeNull();
    const failed = installFailed(held.state, 'the update was refused');
    expect(failed.state.status).toBe('available');
    expect(failed.state.update?.rid).toBe(7);
    expect(failed.state.held).toBeNull();
    expect(failed.notify).toBe('0.2.1');
    expect(failed.release.map((u) => u.rid)).toEqual([1]);

    const plain = installFailed(downloading, 'network down');
    expect(plain.state).toMatchObject({ status: 'error', error: 'network down' });
  });

  it('the card cannot be hidden while downloading or installing', () => {
    expect(dismissed(at('downloading')).dismissed).toBe(false);
    expect(dismissed(at('installing')).dismissed).toBe(false);
    expect(dismissed(at('error')).dismissed).toBe(true);
  });
});
