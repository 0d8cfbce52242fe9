import { useEffect, useRef } from 'react';

type Subscribe<A extends unknown[]> = (callback: (...args: A) => void) => Promise<() => Promise<void>>;

/**
 * Listens to a native event (one of nativeApi's subscriptions) while the view is mounted, with the
 * latest handler. A subscription that completes after the view went away is ended at once.
 */
export function useNativeEvent<A extends unknown[]>(subscribe: Subscribe<A>, handler: (...args: A) => void): void {
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => {
    let gone = false;
    let stop: (() => Promise<void>) | null = null;
    subscribe((...args) => latest.current(...args)).then(
      (unsubscribe) => {
        if (gone) unsubscribe().catch(() => undefined);
        else stop = unsubscribe;
      },
      () => undefined,
    );
    return () => {
      gone = true;
      stop?.().catch(() => undefined);
    };
  }, [subscribe]);
}
