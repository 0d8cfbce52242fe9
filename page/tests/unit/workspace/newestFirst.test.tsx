import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { EARLIER_STEP, NEWEST_FIRST, useNewestFirst } from '../../../src/workspace/useNewestFirst';

const turns = (count: number, from = 0) => Array.from({ length: count }, (_, i) => `t${from + i}`);

beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'] }));
afterEach(() => vi.useRealTimers());

/** Two frames and the task after them: one step of the earlier turns. */
const step = () => act(() => vi.advanceTimersByTime(40));

describe('useNewestFirst', () => {
  it('shows a long history newest first, then adds the earlier turns in steps until all are there', () => {
    const history = turns(NEWEST_FIRST + 2 * EARLIER_STEP + 10);
    // Every render sees only what is shown: the work done with it (converting answers) is never done
    // for the whole history first.
    const lengths: number[] = [];
    const { result, rerender } = renderHook(
      ({ list }) => {
        const shown = useNewestFirst(list);
        lengths.push(shown.length);
        return shown;
      },
      { initialProps: { list: [] as string[] } },
    );
    rerender({ list: history });
    expect(result.current).toEqual(history.slice(-NEWEST_FIRST));
    expect(Math.max(...lengths)).toBe(NEWEST_FIRST);
    step();
    expect(result.current).toEqual(history.slice(-(NEWEST_FIRST + EARLIER_STEP)));
    step();
    step();
    expect(result.current).toBe(history);
  });

  it('renders a change of a list already shown in full, and a short list at once', () => {
    const { result, rerender } = renderHook(({ list }) => useNewestFirst(list), { initialProps: { list: turns(3) } });
    expect(result.current).toEqual(turns(3));
    // A reload after a send brings many turns to a list already on screen: nothing is held back.
    const reloaded = turns(NEWEST_FIRST + 50);
    rerender({ list: reloaded });
    expect(result.current).toBe(reloaded);
  });

  it('keeps the newest turns of a list replaced while the earlier ones are still coming', () => {
    const { result, rerender } = renderHook(({ list }) => useNewestFirst(list), { initialProps: { list: [] as string[] } });
    rerender({ list: turns(300) });
    const reloaded = turns(302);
    rerender({ list: reloaded });
    expect(result.current.at(-1)).toBe('t301');
    expect(result.current.length).toBe(NEWEST_FIRST + 2);
    // Another project's short history, shown after an empty list, appears whole.
    rerender({ list: [] });
    rerender({ list: turns(5, 900) });
    expect(result.current).toEqual(turns(5, 900));
  });
});
