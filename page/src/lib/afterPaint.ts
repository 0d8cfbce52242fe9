import { useCallback, useEffect, useRef, useState } from 'react';
import { errorText } from './bridge';

/** How long work waits for a paint that does not come: a hidden window gets no animation frames. */
export const PAINT_WAIT_MS = 1000;

/**
 * Runs `work` once what the page draws now is on screen, so that it never holds that paint up. The
 * first animation frame's callbacks run before its paint, the second's after it, and a task queued
 * there runs after the second frame's own work. Where no frame comes (the window is hidden), the
 * work runs after PAINT_WAIT_MS instead. Returns a function that cancels work not yet run.
 */
export function afterPaint(work: () => void): () => void {
  let frame = 0;
  let task: ReturnType<typeof setTimeout> | undefined;
  const cancel = () => {
    cancelAnimationFrame(frame);
    clearTimeout(task);
    clearTimeout(fallback);
  };
  const run = () => {
    cancel();
    work();
  };
  frame = requestAnimationFrame(() => {
    frame = requestAnimationFrame(() => {
      task = setTimeout(run, 0);
    });
  });
  const fallback = setTimeout(run, PAINT_WAIT_MS);
  return cancel;
}

/** False until the component's first rendering is on screen (see afterPaint). */
export function usePainted(): boolean {
  const [painted, setPainted] = useState(false);
  useEffect(() => afterPaint(() => setPainted(true)), []);
  return painted;
}

export interface LoadedAfterPaint<T> {
  /** What the load gave; null until it has arrived. */
  value: T | null;
  /** Why the last load failed, until one succeeds. */
  error: string | null;
  /** Asks at once, for a user who reaches for it before the paint; again after a failure. */
  loadNow: () => void;
}

/**
 * What `load` gives, asked for once the component's first rendering is on screen (see afterPaint), so
 * that code the first screen does not show is parsed after it. `load` keeps its own promise: asking
 * twice costs nothing.
 */
export function useLoadAfterPaint<T>(load: () => Promise<T>): LoadedAfterPaint<T> {
  const [state, setState] = useState<{ value: T | null; error: string | null }>({ value: null, error: null });
  const mounted = useRef(false);
  const loadNow = useCallback(() => {
    load().then(
      (value) => mounted.current && setState({ value, error: null }),
      (reason: unknown) => mounted.current && setState({ value: null, error: errorText(reason) }),
    );
  }, [load]);
  useEffect(() => {
    mounted.current = true;
    const cancel = afterPaint(loadNow);
    return () => {
      mounted.current = false;
      cancel();
    };
  }, [loadNow]);
  return { ...state, loadNow };
}
