// A small observable value: listeners hear only of real changes (by the store's equality).
export interface Store<T> {
  getSnapshot(): T;
  hasListeners(): boolean;
  setSnapshot(next: T): void;
  subscribe(listener: () => void, onFirst?: () => void, onLast?: () => void): () => void;
}

export function createStore<T>(initial: T, equal: (a: T, b: T) => boolean): Store<T> {
  let value = initial;
  const listeners = new Set<() => void>();
  return {
    getSnapshot: () => value,
    hasListeners: () => listeners.size > 0,
    setSnapshot(next) {
      if (equal(value, next)) return;
      value = next;
      for (const listener of Array.from(listeners)) listener();
    },
    subscribe(listener, onFirst, onLast) {
      const first = listeners.size === 0;
      listeners.add(listener);
      if (first) onFirst?.();
      return () => {
        if (!listeners.delete(listener)) return;
        if (listeners.size === 0) onLast?.();
      };
    },
  };
}

export interface ScrollState {
  start: boolean;
  end: boolean;
}
export const sameScrollState = (a: ScrollState, b: ScrollState) => a.start === b.start && a.end === b.end;

export interface VisibilitySnapshot {
  currentAnchorId: string | null;
  visibleMessageIds: string[];
}
export const EMPTY_VISIBILITY: VisibilitySnapshot = { currentAnchorId: null, visibleMessageIds: [] };
export const sameVisibility = (a: VisibilitySnapshot, b: VisibilitySnapshot) =>
  a.currentAnchorId === b.currentAnchorId &&
  a.visibleMessageIds.length === b.visibleMessageIds.length &&
  a.visibleMessageIds.every((id, i) => id === b.visibleMessageIds[i]);
