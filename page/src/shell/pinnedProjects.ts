// Pinned projects live in local storage as a JSON array of uuids, in pin order.
export const PINNED_PROJECTS_KEY = 'tavlo.rail.pinnedProjects';

export function getPinnedProjects(): Set<string> {
  try {
    const text = window.localStorage.getItem(PINNED_PROJECTS_KEY);
    if (!text) return new Set();
    const value: unknown = JSON.parse(text);
    if (!Array.isArray(value)) return new Set();
    return new Set(value.filter((v): v is string => typeof v === 'string'));
  } catch {
    return new Set();
  }
}

export function savePinnedProjects(pinned: ReadonlySet<string>): void {
  try {
    window.localStorage.setItem(PINNED_PROJECTS_KEY, JSON.stringify(Array.from(pinned)));
  } catch {
    // storage full or refused: the pins hold until the page reloads
  }
}

/** A new set with the uuid added at the end, or removed when present. */
export function togglePinned(pinned: ReadonlySet<string>, uuid: string): Set<string> {
  const next = new Set(pinned);
  if (next.has(uuid)) next.delete(uuid);
  else next.add(uuid);
  return next;
}
