/**
 * `load` asked for once: later calls share its promise, except after a failure, which the next call
 * asks for again. For a chunk loaded on demand, whose module the loader keeps anyway.
 */
export function loadOnce<T>(load: () => Promise<T>): () => Promise<T> {
  let pending: Promise<T> | null = null;
  return () =>
    (pending ??= load().catch((reason: unknown) => {
      pending = null;
      throw reason;
    }));
}
