import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// tailwind-merge itself, counted: a start that finds its merges kept never asks it.
const merges = vi.hoisted(() => ({ count: 0 }));
vi.mock('tailwind-merge', async (importOriginal) => {
  const real = await importOriginal<typeof import('tailwind-merge')>();
  return { ...real, twMerge: (classes: string) => (merges.count++, real.twMerge(classes)) };
});

/** A fresh start of the page: the module read anew, with what storage holds now. */
async function start() {
  vi.resetModules();
  return import('../../src/lib/classMerges');
}

beforeEach(() => {
  merges.count = 0;
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
});
afterEach(() => vi.useRealTimers());

describe('class merges kept across starts', () => {
  it('merges as tailwind-merge does, and the next start reuses the merges without asking it', async () => {
    const first = await start();
    expect(first.mergeClasses('h-9 px-4 h-8')).toBe('px-4 h-8');
    expect(first.mergeClasses('h-9 px-4 h-8')).toBe('px-4 h-8');
    expect(merges.count).toBe(1);
    expect(localStorage.getItem(first.CLASS_MERGES_KEY)).toBeNull(); // written later, off the start's path
    vi.advanceTimersByTime(first.SAVE_AFTER_MS);

    const second = await start();
    const writes = vi.spyOn(Storage.prototype, 'setItem');
    expect(second.mergeClasses('h-9 px-4 h-8')).toBe('px-4 h-8');
    expect(merges.count).toBe(1);
    vi.advanceTimersByTime(second.SAVE_AFTER_MS);
    expect(writes).not.toHaveBeenCalled(); // nothing new: nothing written again
    expect(second.mergeClasses('text-sm text-lg')).toBe('text-lg');
    expect(merges.count).toBe(2);
    vi.advanceTimersByTime(second.SAVE_AFTER_MS);
    expect(writes).toHaveBeenCalledTimes(1);
    writes.mockRestore();
  });

  it.each([
    ['another build', (saved: { build: string }) => JSON.stringify({ ...saved, build: `${saved.build}?older` })],
    ['merges that are not text', (saved: { build: string }) => JSON.stringify({ build: saved.build, merges: { 'h-9 h-8': 42 } })],
    ['broken JSON', () => '{"build":'],
  ])('merges afresh over what %s left in storage', async (_, spoil) => {
    const first = await start();
    first.mergeClasses('h-9 h-8');
    vi.advanceTimersByTime(first.SAVE_AFTER_MS);
    localStorage.setItem(first.CLASS_MERGES_KEY, spoil(JSON.parse(localStorage.getItem(first.CLASS_MERGES_KEY)!)));

    const second = await start();
    expect(second.mergeClasses('h-9 h-8')).toBe('h-8');
    expect(merges.count).toBe(2);
  });
});
