import { describe, expect, it, vi } from 'vitest';
import { renderHook } from '@testing-library/react';
import { useNativeEvent } from '../../src/lib/useNativeEvent';
import { deferred } from '../support/fakeBridge';

describe('useNativeEvent', () => {
  it('hands events to the latest handler and ends a subscription that completes after unmount', async () => {
    let deliver: (value: string) => void = () => undefined;
    const unsubscribe = vi.fn(async () => undefined);
    const subscribed = deferred<() => Promise<void>>();
    const subscribe = (callback: (value: string) => void) => {
      deliver = callback;
      return subscribed.promise;
    };
    const first = vi.fn();
    const second = vi.fn();
    const { rerender, unmount } = renderHook(({ handler }) => useNativeEvent(subscribe, handler), {
      initialProps: { handler: first },
    });
    rerender({ handler: second });
    deliver('x');
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledWith('x');
    unmount();
    subscribed.resolve(unsubscribe);
    await subscribed.promise;
    await Promise.resolve();
    expect(unsubscribe).toHaveBeenCalledTimes(1);
  });
});
