// The update prompt's states and transitions, kept pure so they can be tested one by one. Besides
// what the card shows, the state holds the check answer that arrived during an install (applied only
// if that install fails) and the last version notified.
import type { AvailableUpdate, DownloadEvent } from '../lib/plugins';

export type UpdaterStatus = 'idle' | 'checking' | 'available' | 'downloading' | 'installing' | 'error';

export interface UpdaterState {
  status: UpdaterStatus;
  update: AvailableUpdate | null;
  progress: { downloaded: number; total: number | null } | null;
  error: string | null;
  dismissed: boolean;
  held: AvailableUpdate | null;
  lastNotified: string | null;
}

/** A transition's new state, the version to notify (if any) and the update handles no longer needed. */
export interface Step {
  state: UpdaterState;
  notify: string | null;
  release: AvailableUpdate[];
}

export const initialUpdaterState: UpdaterState = {
  status: 'idle',
  update: null,
  progress: null,
  error: null,
  dismissed: false,
  held: null,
  lastNotified: null,
};

const step = (state: UpdaterState, notify: string | null = null, release: AvailableUpdate[] = []): Step => ({
  state,
  notify,
  release,
});

export const isInstalling = (status: UpdaterStatus) => status === 'downloading' || status === 'installing';

export function checkStarted(state: UpdaterState): UpdaterState {
  return state.status === 'idle' ? { ...state, status: 'checking' } : state;
}

/**
 * A check found an update. It is offered ("available", shown again if dismissed, notified once per
 * version), except while an install runs: then it waits and is applied only if that install fails.
 */
export function checkFound(state: UpdaterState, update: AvailableUpdate): Step {
  if (isInstalling(state.status)) return step({ ...state, held: update }, null, state.held ? [state.held] : []);
  const notify = update.version !== state.lastNotified ? update.version : null;
  return step(
    {
      ...state,
      status: 'available',
      update,
      dismissed: false,
      lastNotified: notify ?? state.lastNotified,
    },
    notify,
    state.update && state.update.rid !== update.rid ? [state.update] : [],
  );
}

/** A check that found nothing, or failed: only "checking" goes back to "idle". */
export function checkEnded(state: UpdaterState): UpdaterState {
  return state.status === 'checking' ? { ...state, status: 'idle' } : state;
}

/** "Update & Restart": only from an offered update, so a second press cannot start a second install. */
export function installStarted(state: UpdaterState): UpdaterState | null {
  if (!state.update || isInstalling(state.status)) return null;
  return { ...state, status: 'downloading', error: null, progress: null };
}

export function downloadEvent(state: UpdaterState, event: DownloadEvent): UpdaterState {
  if (state.status !== 'downloading') return state;
  switch (event.event) {
    case 'Started':
      return { ...state, progress: { downloaded: 0, total: event.data?.contentLength ?? null } };
    case 'Progress': {
      const total = state.progress?.total ?? null;
      const downloaded = (state.progress?.downloaded ?? 0) + (event.data?.chunkLength ?? 0);
      return { ...state, progress: { downloaded, total } };
    }
    case 'Finished':
      return { ...state, status: 'installing' };
    default:
      return state;
  }
}

/** The download, install or restart failed; a check answer held meanwhile is applied now. */
export function installFailed(state: UpdaterState, error: string): Step {
  const failed: UpdaterState = { ...state, status: 'error', error, held: null };
  if (!state.held) return step(failed);
  return checkFound(failed, state.held);
}

export function dismissed(state: UpdaterState): UpdaterState {
  return isInstalling(state.status) ? state : { ...state, dismissed: true };
}

/** Download progress as a whole percentage, when the total is known and not zero. */
export function progressPercent(progress: UpdaterState['progress']): number | null {
  if (!progress || !progress.total) return null;
  return Math.round((progress.downloaded / progress.total) * 100);
}
