// Runs inside the page before its scripts (page.addInitScript): installs a
// bridge that answers from a table, records every call and lets the test emit
// native events. Answers: { cmd: { value } | { error } | { pending: true } }.
export function installFakeBridge(answers) {
  const listeners = new Map();
  const calls = [];
  const bridge = {
    invoke(cmd, args = {}) {
      calls.push({ cmd, args: JSON.parse(JSON.stringify(args)) });
      const answer = answers[cmd];
      if (!answer) return Promise.reject(`command ${cmd} not found`);
      if (answer.pending) return new Promise(() => {});
      return 'error' in answer ? Promise.reject(answer.error) : Promise.resolve(answer.value);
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
  };
}
