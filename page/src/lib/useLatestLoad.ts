import { useCallback, useEffect, useMemo, useRef } from 'react';
import { errorText } from './bridge';

export interface LoadHandlers<T> {
  onValue: (value: T) => void;
  onError?: (message: string) => void;
}

export interface LatestLoad {
  /**
   * Starts a load. Its answer is applied unless an answer to a later load was applied first or
   * `cancel` ran since it started; so a slow service still gets every answer shown in order.
   */
  run<T>(load: () => Promise<T>, handlers: LoadHandlers<T>): void;
  /** Drops the answers of every load in flight: the view moved on (another project, report, question). */
  cancel(): void;
  /** Whether a load started since the last `cancel` still waits for its answer; a poll tick skips then. */
  busy(): boolean;
}

/**
 * The page's one guard against stale answers. Every view that loads through nativeApi goes through
 * it: an older answer never replaces a newer one already shown, and a slow answer for an earlier
 * project, a closed dialog or a signed-out session never overwrites what is on screen now. A view
 * that asks another question (another project, report, filter) cancels first. Unmounting cancels too.
 */
export function useLatestLoad(): LatestLoad {
  // Loads are numbered as they start. `applied` is the number of the latest answer shown; a cancel
  // moves it past every load started so far, so none of their answers is shown.
  const counts = useRef({ started: 0, applied: 0, outstanding: new Set<number>() });

  const cancel = useCallback(() => {
    const c = counts.current;
    c.applied = c.started;
    c.outstanding.clear();
  }, []);

  useEffect(() => cancel, [cancel]);

  const run = useCallback(<T,>(load: () => Promise<T>, handlers: LoadHandlers<T>) => {
    const c = counts.current;
    const mine = ++c.started;
    c.outstanding.add(mine);
    let promise: Promise<T>;
    try {
      promise = load();
    } catch (e) {
      promise = Promise.reject(e);
    }
    const settle = (apply: () => void) => {
      c.outstanding.delete(mine);
      if (mine <= c.applied) return;
      c.applied = mine;
      apply();
    };
    promise.then(
      (value) => settle(() => handlers.onValue(value)),
      (reason: unknown) => settle(() => handlers.onError?.(errorText(reason))),
    );
  }, []);

  const busy = useCallback(() => counts.current.outstanding.size > 0, []);

  return useMemo(() => ({ run, cancel, busy }), [run, cancel, busy]);
}
