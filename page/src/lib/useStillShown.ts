import { useCallback, useRef } from 'react';

/**
 * Whether the view still shows what an action was started for (its project, say). An action's
 * result (a failure text, a saved path) belongs to the view it was started in: one that ends after
 * the user moved on is not shown in the view of whatever they moved to.
 */
export function useStillShown<T>(shown: T): (startedFor: T) => boolean {
  const current = useRef(shown);
  current.current = shown;
  return useCallback((startedFor: T) => Object.is(current.current, startedFor), []);
}
