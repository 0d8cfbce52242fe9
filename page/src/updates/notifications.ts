import { notifyLogged } from './desktopNotification';

/** The operating-system notification of a newer release. */
export function notifyUpdateAvailable(version: string): Promise<void> {
  return notifyLogged('[updater] notification failed:', 'Tavlo update available', `Version ${version} is ready to install.`);
}

/** The operating-system notification of a research outcome (title and body only). */
export function showReportNotification(title: string, body: string): Promise<void> {
  return notifyLogged('[reports] notification failed:', title, body);
}
