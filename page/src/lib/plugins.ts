// The shell's plugin services the page calls directly (open-file dialog,
// notification permission, restart, updater). They travel over the same bridge
// as the application's commands, named "plugin:<plugin>|<command>".
import { invoke, invokeWithChannel } from './bridge';

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  multiple?: boolean;
  directory?: boolean;
  title?: string;
  filters?: DialogFilter[];
}

/** Resolves to the chosen absolute path(s), or null when the user cancels. */
export const openFileDialog = (options: OpenDialogOptions) =>
  invoke<string[] | string | null>('plugin:dialog|open', { options });

export const notificationPermissionGranted = () =>
  invoke<boolean>('plugin:notification|is_permission_granted', {});

export const restartApp = () => invoke<null>('plugin:process|restart', {});

/** The version this copy of the app reports (the one the updater compares releases against). */
export const appVersion = () => invoke<string>('plugin:app|version', {});

/** A newer release the self-updater found; `rid` is the native handle of it. */
export interface AvailableUpdate {
  rid: number;
  version: string;
  currentVersion: string;
  date: string | null;
  body: string | null;
}

/** What a download reports, in this order. */
export type DownloadEvent =
  | { event: 'Started'; data: { contentLength: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

/** Resolves to the available update, or null when the installed release is current. */
export const checkForUpdate = () => invoke<AvailableUpdate | null>('plugin:updater|check', {});

/** Downloads the update and keeps it (verified) on the native side for {@link installUpdate}. */
export const downloadUpdate = (rid: number, onEvent: (event: DownloadEvent) => void) =>
  invokeWithChannel<null>('plugin:updater|download', { rid }, (message) => onEvent(message as DownloadEvent));

export const installUpdate = (rid: number) => invoke<null>('plugin:updater|install', { rid });

export const downloadAndInstallUpdate = (rid: number, onEvent: (event: DownloadEvent) => void) =>
  invokeWithChannel<null>('plugin:updater|download_and_install', { rid }, (message) =>
    onEvent(message as DownloadEvent),
  );

/** Lets the native side drop an update handle the page no longer needs. */
export const closeUpdate = (rid: number) => invoke<null>('plugin:resources|close', { rid });

/** Moves the window with the pointer; the title strip calls it on a press. */
export const startWindowDragging = () => invoke<null>('plugin:window|start_dragging', {});

export const toggleWindowMaximize = () => invoke<null>('plugin:window|internal_toggle_maximize', {});
