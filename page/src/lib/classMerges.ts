import { twMerge } from 'tailwind-merge';

// tailwind-merge builds a large table of class groups at its first merge: about 12 ms in the app's
// engine, spent inside the signed-in frame's first rendering. So the merges a start makes are kept
// for the next start, which asks tailwind-merge only for class lists it has not seen. They belong to
// one build: this module's address names its chunk's content, so another build (another
// tailwind-merge) never reads them. They are class names, not user data.
export const CLASS_MERGES_KEY = 'tavlo.classMerges';
/** The first merges of a start are the ones kept: those of its first screens. */
const KEEP_AT_MOST = 500;
/** New merges are written this long after the first of them: once the first screen is drawn. A start
 *  whose merges were all kept writes nothing. */
export const SAVE_AFTER_MS = 500;

const build = import.meta.url;
const kept = readKept();
const used = new Map<string, string>(); // this start's merges, kept for the next
let saveTimer: ReturnType<typeof setTimeout> | undefined;

/** tailwind-merge's merge of a class list: of two utilities that set the same thing the later one stays. */
export function mergeClasses(classes: string): string {
  let merged = used.get(classes);
  if (merged !== undefined) return merged;
  merged = kept.get(classes);
  const fresh = merged === undefined;
  merged ??= twMerge(classes);
  if (used.size < KEEP_AT_MOST) {
    used.set(classes, merged);
    if (fresh) saveTimer ??= setTimeout(save, SAVE_AFTER_MS);
  }
  return merged;
}

function save(): void {
  saveTimer = undefined;
  try {
    localStorage.setItem(CLASS_MERGES_KEY, JSON.stringify({ build, merges: Object.fromEntries(used) }));
  } catch {
    // no storage: the next start merges afresh
  }
}

function readKept(): Map<string, string> {
  try {
    const stored = JSON.parse(localStorage.getItem(CLASS_MERGES_KEY) ?? 'null') as { build?: unknown; merges?: unknown } | null;
    if (stored?.build !== build || typeof stored.merges !== 'object' || stored.merges === null) return new Map();
    return new Map(Object.entries(stored.merges).filter((entry): entry is [string, string] => typeof entry[1] === 'string'));
  } catch {
    return new Map(); // unreadable: merged afresh and written again
  }
}
