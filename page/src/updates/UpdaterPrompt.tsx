import { useCallback, useEffect, useRef, useState } from 'react';
import { LoaderCircle, Sparkles, X } from 'lucide-react';
import { errorText } from '../lib/bridge';
import { checkForUpdate, closeUpdate, downloadAndInstallUpdate, restartApp } from '../lib/plugins';
import type { AvailableUpdate } from '../lib/plugins';
import { Button } from '../lib/ui/button';
import { notifyUpdateAvailable } from './notifications';
import { msUntilNextUpdateCheck } from './schedule';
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
  type Step,
  type UpdaterState,
} from './updaterState';

const release = (updates: AvailableUpdate[]) => {
  for (const update of updates) void closeUpdate(update.rid).catch(() => {});
};

/**
 * Offers new releases: checks at mount and every day at 06:00 local time, notifies once per version,
 * and shows a card at the bottom right from which the user installs and restarts, or puts it off.
 */
export function UpdaterPrompt() {
  const [view, setView] = useState<UpdaterState>(initialUpdaterState);
  // The state the callbacks read: answers arrive between renders.
  const current = useRef<UpdaterState>(initialUpdaterState);
  const mounted = useRef(false);

  const commit = useCallback((next: UpdaterState) => {
    current.current = next;
    if (mounted.current) setView(next);
  }, []);
  const apply = useCallback(
    ({ state, notify, release: unused }: Step) => {
      commit(state);
      release(unused);
      if (notify) void notifyUpdateAvailable(notify);
    },
    [commit],
  );

  const check = useCallback(async () => {
    commit(checkStarted(current.current));
    try {
      const update = await checkForUpdate();
      if (!mounted.current) {
        if (update) release([update]);
        return;
      }
      if (update) apply(checkFound(current.current, update));
      else commit(checkEnded(current.current));
    } catch (error) {
      console.error('[updater] check failed:', error);
      commit(checkEnded(current.current));
    }
  }, [apply, commit]);

  useEffect(() => {
    mounted.current = true;
    void check();
    let timer = setTimeout(function daily() {
      void check();
      timer = setTimeout(daily, msUntilNextUpdateCheck());
    }, msUntilNextUpdateCheck());
    return () => {
      mounted.current = false;
      clearTimeout(timer);
      const { update, held } = current.current;
      release([update, held].filter((u): u is AvailableUpdate => u !== null));
      current.current = initialUpdaterState;
    };
  }, [check]);

  const install = async () => {
    const started = installStarted(current.current);
    if (!started?.update) return;
    commit(started);
    try {
      await downloadAndInstallUpdate(started.update.rid, (event) => commit(downloadEvent(current.current, event)));
      await restartApp();
    } catch (error) {
      if (mounted.current) apply(installFailed(current.current, errorText(error)));
    }
  };
  const dismiss = () => commit(dismissed(current.current));

  if (view.dismissed || view.status === 'idle' || view.status === 'checking') return null;
  const percent = progressPercent(view.progress);

  return (
    <div
      data-slot="updater-prompt"
      role="status"
      className="fixed right-4 bottom-4 z-50 w-80 rounded-lg border bg-popover p-4 text-popover-foreground shadow-lg"
    >
      {view.status === 'available' && (
        <>
          <div className="flex items-start justify-between gap-3">
            <div className="min-w-0">
              <p className="m-0 text-sm font-semibold">Update available</p>
              <p className="m-0 mt-1 text-sm text-muted-foreground">Tavlo {view.update?.version} is ready to install.</p>
            </div>
            <Button variant="ghost" size="icon-xs" aria-label="Dismiss" onClick={dismiss}>
              <X />
            </Button>
          </div>
          <div className="mt-3 flex justify-end gap-2">
            <Button variant="outline" size="sm" onClick={dismiss}>
              Later
            </Button>
            <Button size="sm" onClick={() => void install()}>
              <Sparkles />
              Update &amp; Restart
            </Button>
          </div>
        </>
      )}
      {view.status === 'downloading' && (
        <div className="flex items-start gap-3">
          <LoaderCircle className="mt-0.5 size-4 shrink-0 animate-spin" aria-hidden="true" />
          <div>
            <p className="m-0 text-sm">Downloading update…</p>
            {percent !== null && <p className="m-0 mt-1 text-xs text-muted-foreground tabular-nums">{percent}%</p>}
          </div>
        </div>
      )}
      {view.status === 'installing' && (
        <div className="flex items-center gap-3">
          <LoaderCircle className="size-4 shrink-0 animate-spin" aria-hidden="true" />
          <p className="m-0 text-sm">Installing — restarting…</p>
        </div>
      )}
      {view.status === 'error' && (
        <div className="flex items-start justify-between gap-3">
          <div className="min-w-0">
            <p className="m-0 text-sm font-semibold">Update failed</p>
            <p className="m-0 mt-1 text-sm wrap-anywhere text-muted-foreground">{view.error}</p>
          </div>
          <Button variant="ghost" size="icon-xs" aria-label="Dismiss" onClick={dismiss}>
            <X />
          </Button>
        </div>
      )}
    </div>
  );
}
