import { describe, expect, it } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import { useLatestLoad } from '../../src/lib/useLatestLoad';
import { deferred, type Deferred } from '../support/fakeBridge';

// Steps: "start N" starts load N; "answer N" / "fail N" settles it; "cancel" drops what is in flight.
type Step = `start ${number}` | `answer ${number}` | `fail ${number}` | 'cancel' | 'unmount';

async function play(steps: Step[]) {
  const { result, unmount } = renderHook(() => useLatestLoad());
  const loads = new Map<number, Deferred<number>>();
  const shown: string[] = [];
  const busy: boolean[] = [];
  for (const step of steps) {
    const [verb, n] = step.split(' ');
    const id = Number(n);
    await act(async () => {
      if (verb === 'start') {
        const load = deferred<number>();
        loads.set(id, load);
        result.current.run(() => load.promise, {
          onValue: (value) => shown.push(`value ${value}`),
          onError: (message) => shown.push(`error ${message}`),
        });
      } else if (verb === 'answer') loads.get(id)!.resolve(id);
      else if (verb === 'fail') loads.get(id)!.reject(`load ${id} failed`);
      else if (verb === 'cancel') result.current.cancel();
      else unmount();
    });
    if (verb !== 'unmount') busy.push(result.current.busy());
  }
  return { shown, busy };
}

describe('useLatestLoad', () => {
  it.each<[string, Step[], string[]]>([
    ['answers in order are all shown', ['start 1', 'start 2', 'answer 1', 'answer 2'], ['value 1', 'value 2']],
    ['an older answer after a newer one is dropped', ['start 1', 'start 2', 'answer 2', 'answer 1'], ['value 2']],
    [
      'a slow service never starves: each answer lands unless a later one already did',
      ['start 1', 'start 2', 'answer 1', 'start 3', 'answer 2', 'start 4', 'answer 4', 'answer 3'],
      ['value 1', 'value 2', 'value 4'],
    ],
    ['a newer failure counts as the newer answer', ['start 1', 'start 2', 'fail 2', 'answer 1'], ['error load 2 failed']],
    ['an older failure after a newer answer is dropped', ['start 1', 'start 2', 'answer 2', 'fail 1'], ['value 2']],
    ['cancel drops everything in flight, later loads land', ['start 1', 'start 2', 'cancel', 'start 3', 'answer 1', 'answer 2', 'answer 3'], ['value 3']],
    ['unmounting drops what is in flight', ['start 1', 'unmount', 'answer 1'], []],
  ])('%s', async (_, steps, shown) => {
    expect((await play(steps)).shown).toEqual(shown);
  });

  it('is busy while a load since the last cancel waits for its answer', async () => {
    const { busy } = await play(['start 1', 'start 2', 'answer 2', 'fail 1', 'start 3', 'cancel', 'start 4', 'answer 4']);
    expect(busy).toEqual([true, true, true, false, true, false, true, false]);
  });
});
