import { afterEach, describe, expect, it, vi } from 'vitest';
import { installSlowBridge } from '../support/slowBridge';

describe('SlowBridge', () => {
  afterEach(() => vi.useRealTimers());

  it('delays answers per call and so can deliver them out of order', async () => {
    vi.useFakeTimers();
    const bridge = installSlowBridge()
      .on('load', (args: Record<string, unknown>) => args.n)
      .delay('load', (_args, nth) => (nth === 0 ? 3000 : 100));
    const seen: unknown[] = [];
    void bridge.invoke('load', { n: 1 }).then((v) => seen.push(v));
    void bridge.invoke('load', { n: 2 }).then((v) => seen.push(v));
    await vi.advanceTimersByTimeAsync(100);
    expect(seen).toEqual([2]);
    await vi.advanceTimersByTimeAsync(2900);
    expect(seen).toEqual([2, 1]);
  });

  it('holds answers, failures included, until released in the order the test chooses', async () => {
    const bridge = installSlowBridge()
      .on('load', (args: Record<string, unknown>) => {
        if (args.n === 2) throw 'load failed';
        return args.n;
      })
      .hold('load');
    const seen: unknown[] = [];
    for (const n of [1, 2, 3]) void bridge.invoke('load', { n }).then((v) => seen.push(v), (e) => seen.push(`error: ${e}`));
    expect(bridge.heldArgs('load')).toEqual([{ n: 1 }, { n: 2 }, { n: 3 }]);
    bridge.release('load', -1);
    bridge.release('load', 1);
    await Promise.resolve();
    await Promise.resolve();
    expect(seen).toEqual([3, 'error: load failed']);
    expect(bridge.release('load')).toBe(1);
    await vi.waitFor(() => expect(seen).toEqual([3, 'error: load failed', 1]));
    bridge.prompt('load');
    expect(await bridge.invoke('load', { n: 4 })).toBe(4);
  });
});
