import { useCallback, useEffect, useMemo, useRef } from 'react';
import { errorText } from './bridge';

export interface LoadHandlers<T> {
  onValue: (value: T) => void;
  onError?: (message: string) => void;
}

export interface LatestLoad {
  /** Starts a load; its answer is applied only while no newer load started and nothing cancelled it. */
  run<T>(load: () => Promise<T>, handlers: LoadHandlers<T>): void;
  /** Drops the answer of whatever load is in flight (the view moved on). */
  cancel(): void;
}

/**
 * The page's one guard against stale answers. Every view that loads through
 * nativeApi goes through it: a slow answer for an earlier project, a closed
 * dialog or a signed-out session must never overwrite what is on screen now.
 * Unmounting cancels too.
 */
export function useLatestLoad(): LatestLoad {
  const generation = useRef(0);

  useEffect(() => {
    return () => {
      generation.current += 1;
    };
  }, []);

  const run = useCallback(<T,>(load: () => Promise<T>, handlers: LoadHandlers<T>) => {
    const mine = ++generation.current;
    let promise: Promise<T>;
    try {
      promise = load();
    } catch (e) {
      promise = Promise.reject(e);
    }
    promise.then(
      (value) => {
        if (mine === generation.current) handlers.onValue(value);
      },
      (reason: unknown) => {
        if (mine === generation.current) handlers.onError?.(errorText(reason));
      },
    );
  }, []);

  const cancel = useCallback(() => {
    generation.current += 1;
  }, []);

  return useMemo(() => ({ run, cancel }), [run, cancel]);
}
