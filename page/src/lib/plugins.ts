// The shell's plugin services the page calls directly (open-file dialog,
// notification permission, restart, updater). They travel over the same bridge
// as the application's commands, named "plugin:<plugin>|<command>".
import { invoke } from './bridge';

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

export interface AvailableUpdate {
  version: string;
  [key: string]: unknown;
}

/** Resolves to the available update, or null when the installed release is current. */
export const checkForUpdate = () => invoke<AvailableUpdate | null>('plugin:updater|check', {});

export const downloadAndInstallUpdate = () => invoke<null>('plugin:updater|download_and_install', {});

/** Moves the window with the pointer; the title strip calls it on a press. */
export const startWindowDragging = () => invoke<null>('plugin:window|start_dragging', {});

export const toggleWindowMaximize = () => invoke<null>('plugin:window|internal_toggle_maximize', {});
