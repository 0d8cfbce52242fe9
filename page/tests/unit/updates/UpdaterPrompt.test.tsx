import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CHANNEL_EVENT } from '../../../src/lib/bridge';
import { UpdaterPrompt } from '../../../src/updates/UpdaterPrompt';
import { deferred, installFakeBridge, type FakeBridge } from '../../support/fakeBridge';
import { installNotificationStub, type NotificationStub } from './notificationStub';

const update = (version: string, rid = 1) => ({ rid, version, currentVersion: '0.1.13', date: null, body: null });
const settle = () => act(async () => {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
});

let bridge: FakeBridge;
let notifications: NotificationStub;

beforeEach(() => {
  bridge = installFakeBridge().on('plugin:resources|close', null).on('plugin:process|restart', null);
  notifications = installNotificationStub('granted');
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

/** The channel of the latest download call, for sending its progress. */
function channel() {
  const call = bridge.calls.filter((c) => c.cmd === 'plugin:updater|download_and_install').at(-1)!;
  let index = 0;
  return (message: unknown) =>
    act(() => bridge.emit(CHANNEL_EVENT, { id: call.args.onEvent, index: index++, ...(message === 'end' ? { end: true } : { message }) }));
}

describe('UpdaterPrompt', () => {
  it('checks at mount, shows the card and notifies once per version across daily checks', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    vi.setSystemTime(new Date(2026, 5, 10, 5, 59, 59));
    bridge.on('plugin:updater|check', update('0.2.0', 1));
    render(<UpdaterPrompt />);
    await settle();
    expect(screen.getByText('Update available')).toBeTruthy();
    expect(screen.getByText('Tavlo 0.2.0 is ready to install.')).toBeTruthy();
    expect(notifications.shown).toEqual([{ title: 'Tavlo update available', body: 'Version 0.2.0 is ready to install.' }]);

    fireEvent.click(screen.getByRole('button', { name: 'Later' }));
    expect(screen.queryByText('Update available')).toBeNull();

    // 06:00 comes one second later: the same version shows the card again, without a notification.
    bridge.on('plugin:updater|check', update('0.2.0', 2));
    await act(async () => vi.advanceTimersByTime(1000));
    await settle();
    expect(bridge.commands().filter((c) => c === 'plugin:updater|check')).toHaveLength(2);
    expect(screen.getByText('Update available')).toBeTruthy();
    expect(notifications.shown).toHaveLength(1);
    // The replaced handle is given back.
    expect(bridge.calls.find((c) => c.cmd === 'plugin:resources|close')?.args).toEqual({ rid: 1 });

    // The next check is a day later; a check finding nothing leaves the card as it is.
    bridge.on('plugin:updater|check', null);
    await act(async () => vi.advanceTimersByTime(24 * 3_600_000 - 1));
    expect(bridge.commands().filter((c) => c === 'plugin:updater|check')).toHaveLength(2);
    await act(async () => vi.advanceTimersByTime(1));
    await settle();
    expect(bridge.commands().filter((c) => c === 'plugin:updater|check')).toHaveLength(3);
    expect(screen.getByText('Update available')).toBeTruthy();
  });

  it('stops checking when unmounted; a new mount checks and notifies again', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    vi.setSystemTime(new Date(2026, 5, 10, 12, 0, 0));
    bridge.on('plugin:updater|check', update('0.2.0'));
    const first = render(<UpdaterPrompt />);
    await settle();
    first.unmount();
    await act(async () => vi.advanceTimersByTime(48 * 3_600_000));
    expect(bridge.commands().filter((c) => c === 'plugin:updater|check')).toHaveLength(1);
    render(<UpdaterPrompt />);
    await settle();
    expect(bridge.commands().filter((c) => c === 'plugin:updater|check')).toHaveLength(2);
    expect(notifications.shown).toHaveLength(2);
  });

  it('downloads with a percentage, installs and restarts', async () => {
    bridge.on('plugin:updater|check', update('0.2.0'));
    const done = deferred();
    bridge.on('plugin:updater|download_and_install', () => done.promise);
    render(<UpdaterPrompt />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Update & Restart' }));
    expect(bridge.calls.at(-1)).toEqual({ cmd: 'plugin:updater|download_and_install', args: { rid: 1, onEvent: expect.any(Number) } });
    expect(screen.getByText('Downloading update…')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Dismiss' })).toBeNull();

    const send = channel();
    send({ event: 'Started', data: { contentLength: 300 } });
    send({ event: 'Progress', data: { chunkLength: 100 } });
    expect(screen.getByText('33%')).toBeTruthy();
    send({ event: 'Progress', data: { chunkLength: 200 } });
    expect(screen.getByText('100%')).toBeTruthy();
    send({ event: 'Finished' });
    expect(screen.getByText('Installing — restarting…')).toBeTruthy();

    done.resolve(null);
    await settle();
    expect(bridge.commands()).not.toContain('plugin:process|restart'); // not before the channel ended
    send('end');
    await settle();
    expect(bridge.commands()).toContain('plugin:process|restart');
  });

  it('shows no percentage without a length, and the failure afterwards', async () => {
    bridge.on('plugin:updater|check', update('0.2.0'));
    const done = deferred();
    bridge.on('plugin:updater|download_and_install', () => done.promise);
    render(<UpdaterPrompt />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Update & Restart' }));
    const send = channel();
    send({ event: 'Started', data: { contentLength: null } });
    send({ event: 'Progress', data: { chunkLength: 100 } });
    expect(screen.getByText('Downloading update…')).toBeTruthy();
    expect(screen.queryByText(/%$/)).toBeNull();

    done.reject('the update was refused: the signature does not match the package');
    await settle();
    expect(screen.getByText('Update failed')).toBeTruthy();
    expect(screen.getByText('the update was refused: the signature does not match the package')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    expect(screen.queryByText('Update failed')).toBeNull();
  });

  it('a check during the download does not bring the button back; it applies if the install fails', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    vi.setSystemTime(new Date(2026, 5, 10, 5, 0, 0));
    bridge.on('plugin:updater|check', update('0.2.0', 1));
    const done = deferred();
    bridge.on('plugin:updater|download_and_install', () => done.promise);
    render(<UpdaterPrompt />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Update & Restart' }));

    bridge.on('plugin:updater|check', update('0.2.1', 2));
    await act(async () => vi.advanceTimersByTime(3_600_000));
    await settle();
    expect(screen.getByText('Downloading update…')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Update & Restart' })).toBeNull();
    expect(notifications.shown).toHaveLength(1);

    done.reject('network down');
    await settle();
    expect(screen.getByText('Tavlo 0.2.1 is ready to install.')).toBeTruthy();
    expect(notifications.shown.at(-1)?.body).toBe('Version 0.2.1 is ready to install.');
  });

  it('a failed check leaves no trace but the console', async () => {
    bridge.on('plugin:updater|check', () => Promise.reject('the release manifest could not be fetched: offline'));
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { container } = render(<UpdaterPrompt />);
    await settle();
    expect(container.innerHTML).toBe('');
    expect(log).toHaveBeenCalledWith('[updater] check failed:', 'the release manifest could not be fetched: offline');
  });
});
