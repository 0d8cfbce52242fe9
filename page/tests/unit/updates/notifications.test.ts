import { afterEach, describe, expect, it, vi } from 'vitest';
import { notifyUpdateAvailable, showReportNotification } from '../../../src/updates/notifications';
import { installFakeBridge } from '../../support/fakeBridge';
import { installNotificationStub } from './notificationStub';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('desktop notifications', () => {
  it.each([
    // web permission, shell's answer, user's answer, shown, shell asked, user asked
    ['granted', false, 'denied', true, false, false],
    ['denied', true, 'granted', false, false, true],
    ['default', true, 'denied', true, true, false],
    ['default', false, 'granted', true, true, true],
    ['default', false, 'denied', false, true, true],
  ] as const)('permission %s, shell %s, user %s', async (web, shell, user, shown, shellAsked, userAsked) => {
    const bridge = installFakeBridge().on('plugin:notification|is_permission_granted', shell);
    const stub = installNotificationStub(web);
    stub.answerRequest(user);
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    await showReportNotification('Research ready', 'Q3 — Acme is ready to read.');
    expect(stub.shown).toEqual(shown ? [{ title: 'Research ready', body: 'Q3 — Acme is ready to read.' }] : []);
    expect(bridge.commands().includes('plugin:notification|is_permission_granted')).toBe(shellAsked);
    expect(stub.requests > 0).toBe(userAsked);
    expect(log).not.toHaveBeenCalled();
  });

  it('words the update notification and logs failures under its own label', async () => {
    installFakeBridge().on('plugin:notification|is_permission_granted', () => Promise.reject('no service'));
    const stub = installNotificationStub('granted');
    await notifyUpdateAvailable('0.2.0');
    expect(stub.shown).toEqual([{ title: 'Tavlo update available', body: 'Version 0.2.0 is ready to install.' }]);

    stub.setPermission('default');
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    await notifyUpdateAvailable('0.2.0');
    await showReportNotification('t', 'b');
    expect(log.mock.calls.map((call) => call[0])).toEqual(['[updater] notification failed:', '[reports] notification failed:']);
  });
});
