// Runs inside the page before its scripts (page.addInitScript): installs a
// bridge that answers from a table, records every call and lets the test emit
// native events. Answers: { cmd: { value } | { error } | { pending: true } | { sequence: [answer, ...] } },
// each optionally with delayMs or held: true (answered when the test calls window.__fakeBridge.release(cmd));
// a sequence answers its entries in turn and then repeats its last.
// Tests may change window.__fakeBridge.answers while the page runs.
export function installFakeBridge(answers) {
  const listeners = new Map();
  const calls = [];
  const held = new Map();
  const bridge = {
    invoke(cmd, args = {}) {
      calls.push({ cmd, args: JSON.parse(JSON.stringify(args)) });
      let answer = answers[cmd];
      if (!answer) return Promise.reject(`command ${cmd} not found`);
      if (answer.sequence) {
        const served = (answer.served = (answer.served ?? 0) + 1);
        answer = { delayMs: answer.delayMs, ...answer.sequence[Math.min(served, answer.sequence.length) - 1] };
      }
      if (answer.pending) return new Promise(() => {});
      const settle = () => ('error' in answer ? Promise.reject(answer.error) : Promise.resolve(answer.value));
      if (answer.held) return new Promise((r) => held.set(cmd, [...(held.get(cmd) ?? []), r])).then(settle);
      return answer.delayMs ? new Promise((r) => setTimeout(r, answer.delayMs)).then(settle) : settle();
    },
    listen(event, handler) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event).add(handler);
      return () => listeners.get(event).delete(handler);
    },
  };
  Object.defineProperty(window, '__TAVLO_BRIDGE__', { value: bridge, configurable: false, writable: false });
  window.__fakeBridge = {
    calls,
    answers,
    emit(event, payload) {
      for (const handler of Array.from(listeners.get(event) ?? [])) handler(payload);
    },
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
    /** Answers the held calls of `cmd`; how many there were. */
    release(cmd) {
      const waiting = held.get(cmd) ?? [];
      held.delete(cmd);
      for (const resume of waiting) resume();
      return waiting.length;
    },
  };
}
