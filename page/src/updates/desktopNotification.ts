// Operating-system notifications through the web view's Notification interface, which the shell's
// notification service backs. Permission is settled the same way for every caller.
import { notificationPermissionGranted } from '../lib/plugins';

/**
 * Whether notifications may be shown: a decided web permission is taken as it is; an undecided one
 * is first asked of the shell, then of the user, and counts only when the answer is "granted".
 */
async function permissionGranted(): Promise<boolean> {
  let granted = Notification.permission === 'granted';
  if (Notification.permission === 'default') granted = await notificationPermissionGranted();
  if (!granted) granted = (await Notification.requestPermission()) === 'granted';
  return granted;
}

/** Shows a notification with a title and a body when permitted; resolves to whether it was shown. */
export async function showDesktopNotification(title: string, body: string): Promise<boolean> {
  if (typeof Notification === 'undefined') throw new Error('notifications are not available');
  if (!(await permissionGranted())) return false;
  new Notification(title, { body });
  return true;
}

/** Runs a notification and logs any failure under `label`; never rejects. */
export async function notifyLogged(label: string, title: string, body: string): Promise<void> {
  try {
    await showDesktopNotification(title, body);
  } catch (error) {
    console.error(label, error);
  }
}
