import { useEffect, useMemo, useState } from 'react';
import { afterPaint } from '../lib/afterPaint';

/** Turns rendered at once when a long history arrives: more than any window shows. */
export const NEWEST_FIRST = 40;
/** Earlier turns added per task after that, so input is never held up for the whole history. */
export const EARLIER_STEP = 200;

/**
 * The part of `list` to render. A long list that arrives where there was none (a project's history
 * shown) renders its newest entries first, what the reader sees, and the earlier ones in the tasks
 * after the first frame is painted, added above; the scroller keeps the reader's place meanwhile.
 * Any later change of a list already shown renders in full at once.
 */
export function useNewestFirst<T>(list: T[]): T[] {
  const [seen, setSeen] = useState(list);
  const [hidden, setHidden] = useState(() => Math.max(0, list.length - NEWEST_FIRST));
  // Adjusted while rendering, and used at once: the rest of this render (the conversion of what is
  // shown) must not see the whole list before React renders again with the new count.
  let held = hidden;
  if (seen !== list) {
    const cut = Math.max(0, list.length - NEWEST_FIRST);
    held = seen.length === 0 ? cut : Math.min(hidden, cut);
    setSeen(list);
    setHidden(held);
  }

  useEffect(() => {
    if (hidden === 0) return;
    // What is there gets painted first.
    return afterPaint(() => setHidden((count) => Math.max(0, count - EARLIER_STEP)));
  }, [hidden]);

  return useMemo(() => (held === 0 ? list : list.slice(held)), [list, held]);
}
