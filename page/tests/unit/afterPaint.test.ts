import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { afterPaint, PAINT_WAIT_MS } from '../../src/lib/afterPaint';

beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'] }));
afterEach(() => vi.useRealTimers());

describe('afterPaint', () => {
  it('runs once, in the task after the second frame, and not at all once cancelled', () => {
    const work = vi.fn();
    afterPaint(work);
    vi.advanceTimersToNextFrame(); // the frame being built: painted after its callbacks
    expect(work).not.toHaveBeenCalled();
    vi.advanceTimersToNextFrame();
    expect(work).not.toHaveBeenCalled(); // a task after the second frame's work
    vi.advanceTimersByTime(1);
    expect(work).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(2 * PAINT_WAIT_MS); // the stand-in for a hidden window has gone
    expect(work).toHaveBeenCalledTimes(1);

    const cancelled = vi.fn();
    afterPaint(cancelled)();
    vi.advanceTimersByTime(2 * PAINT_WAIT_MS);
    expect(cancelled).not.toHaveBeenCalled();
  });

  it('runs after a while in a window that gets no frames', () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const frames = vi.spyOn(window, 'requestAnimationFrame').mockReturnValue(1); // never called back
    const work = vi.fn();
    afterPaint(work);
    vi.advanceTimersByTime(PAINT_WAIT_MS - 1);
    expect(work).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(work).toHaveBeenCalledTimes(1);
    frames.mockRestore();
  });
});
