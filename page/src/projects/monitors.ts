// The monitors feed: events of all monitor items in one list, its local cache, the seen mark and site icons.
import { faviconOrigin } from '../lib/bridge';

export interface MonitorCitation {
  url?: string | null;
  title?: string | null;
}

export interface MonitorEvent {
  uuid?: string | null;
  eventDate?: string | null;
  content?: string | null;
  confidence?: string | null;
  reasoning?: string | null;
  citations?: MonitorCitation[] | null;
}

export interface MonitorItem {
  status?: string | null;
  recentEvents?: MonitorEvent[] | null;
  [key: string]: unknown;
}

const CACHE_PREFIX = 'tavlo.monitors.';
const SEEN_PREFIX = 'tavlo.monitors.seen.';

/** All items' events, newest first by their date text; equal dates keep their order. Null without items. */
export function flattenMonitorEvents(items: unknown): MonitorEvent[] | null {
  if (!Array.isArray(items)) return null;
  const events: MonitorEvent[] = [];
  for (const item of items as MonitorItem[])
    if (item && Array.isArray(item.recentEvents))
      events.push(...item.recentEvents.filter((e) => e !== null && typeof e === 'object'));
  const date = (e: MonitorEvent) => (typeof e.eventDate === 'string' ? e.eventDate : '');
  // Character order, not the locale's: the dates are ISO texts.
  return events.sort((a, b) => (date(a) < date(b) ? 1 : date(a) > date(b) ? -1 : 0));
}

export function readMonitorCache(projectUuid: string): MonitorItem[] | null {
  try {
    const text = window.localStorage.getItem(CACHE_PREFIX + projectUuid);
    if (!text) return null;
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? (value as MonitorItem[]) : null;
  } catch {
    return null;
  }
}

/** Keeps the items of the last load, without those still being created; a failed write removes the key. */
export function writeMonitorCache(projectUuid: string, items: unknown): void {
  const key = CACHE_PREFIX + projectUuid;
  try {
    const kept = Array.isArray(items) ? (items as MonitorItem[]).filter((i) => i?.status !== 'creating') : [];
    window.localStorage.setItem(key, JSON.stringify(kept));
  } catch {
    try {
      window.localStorage.removeItem(key);
    } catch {
      // storage refused altogether: nothing is cached
    }
  }
}

export function readMonitorSeen(projectUuid: string): string | null {
  try {
    return window.localStorage.getItem(SEEN_PREFIX + projectUuid);
  } catch {
    return null;
  }
}

export function writeMonitorSeen(projectUuid: string, eventUuid: string): void {
  try {
    window.localStorage.setItem(SEEN_PREFIX + projectUuid, eventUuid);
  } catch {
    // the dot comes back next time; nothing else is lost
  }
}

/** New activity: the newest event is not the one last seen. */
export function hasNewActivity(events: readonly MonitorEvent[] | null, seenUuid: string | null): boolean {
  return events !== null && events.length > 0 && (events[0].uuid ?? null) !== seenUuid;
}

/** The host of a link, or the whole text when it is not a URL. */
export function linkHost(link: string): string {
  try {
    return new URL(link).hostname || link;
  } catch {
    return link;
  }
}

/** The site icon of a link from the favicon service; the host is encoded so it stays one path segment. */
export function faviconUrl(link: string): string {
  return `${faviconOrigin()}/ip3/${encodeURIComponent(linkHost(link))}.ico`;
}
