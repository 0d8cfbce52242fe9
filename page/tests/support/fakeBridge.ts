// A stand-in for the native bridge: records every call, answers from a table
// of handlers, and emits events to the page's listeners.
import type { EventHandler, TavloBridge } from '../../src/lib/bridge';

type Answer = (args: Record<string, unknown>) => unknown;

export interface Deferred<T = unknown> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (reason: unknown) => void;
}

export function deferred<T = unknown>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export class FakeBridge implements TavloBridge {
  calls: Array<{ cmd: string; args: Record<string, unknown> }> = [];
  private answers = new Map<string, Answer>();
  private listeners = new Map<string, Set<EventHandler>>();

  /** Answers a command: a value, or a function of the arguments (throw or return a rejected promise to fail). */
  on(cmd: string, answer: unknown): this {
    this.answers.set(cmd, typeof answer === 'function' ? (answer as Answer) : () => answer);
    return this;
  }

  invoke(cmd: string, args: object = {}): Promise<unknown> {
    const plain = JSON.parse(JSON.stringify(args)) as Record<string, unknown>;
    this.calls.push({ cmd, args: plain });
    const answer = this.answers.get(cmd);
    if (!answer) return Promise.reject(`command ${cmd} not found`);
    try {
      return Promise.resolve(answer(plain));
    } catch (e) {
      return Promise.reject(e);
    }
  }

  listen(event: string, handler: EventHandler): () => void {
    const set = this.listeners.get(event) ?? new Set();
    set.add(handler);
    this.listeners.set(event, set);
    return () => set.delete(handler);
  }

  emit(event: string, payload: unknown): void {
    for (const handler of Array.from(this.listeners.get(event) ?? [])) handler(payload);
  }

  listenerCount(event: string): number {
    return this.listeners.get(event)?.size ?? 0;
  }

  commands(): string[] {
    return this.calls.map((c) => c.cmd);
  }
}

export function installFakeBridge(): FakeBridge {
  const bridge = new FakeBridge();
  window.__TAVLO_BRIDGE__ = bridge;
  return bridge;
}
