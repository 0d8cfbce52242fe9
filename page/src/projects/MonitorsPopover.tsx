import { useEffect, useState, type ReactNode } from 'react';
import { BellIcon, InfoIcon, RefreshCwIcon } from 'lucide-react';
import * as nativeApi from '../lib/nativeApi';
import { Button } from '../lib/ui/button';
import { ErrorLine } from '../lib/ui/error-line';
import { Popover, PopoverContent, PopoverTrigger } from '../lib/ui/popover';
import { useLatestLoad } from '../lib/useLatestLoad';
import { cn } from '../lib/utils';
import {
  faviconUrl,
  flattenMonitorEvents,
  hasNewActivity,
  linkHost,
  readMonitorCache,
  readMonitorSeen,
  writeMonitorCache,
  writeMonitorSeen,
  type MonitorCitation,
  type MonitorEvent,
} from './monitors';

/** Opens a feed link in the desktop browser; a link that cannot be opened changes nothing. */
function openLink(url: string) {
  void nativeApi.openExternal(url).catch(() => undefined);
}

function FeedLink({ url, className, children }: { url: string; className?: string; children: ReactNode }) {
  return (
    <a
      href={/^https?:/i.test(url) ? url : undefined}
      className={className}
      onClick={(e) => {
        e.preventDefault();
        openLink(url);
      }}
    >
      {children}
    </a>
  );
}

const citationsOf = (event: MonitorEvent): MonitorCitation[] =>
  Array.isArray(event.citations) ? event.citations.filter((c) => c && typeof c.url === 'string') : [];

/** The project's feed of monitored news: shown at once from the cache, marked when something new arrived. */
export function MonitorsPopover({ projectUuid }: { projectUuid: string }) {
  const [events, setEvents] = useState<MonitorEvent[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(false);
  const [open, setOpen] = useState(false);
  const [seen, setSeen] = useState<string | null>(null);
  const load = useLatestLoad();

  const refresh = () => {
    setLoading(true);
    load.run(() => nativeApi.projectMonitors(projectUuid), {
      onValue: (answer) => {
        const items = (answer as { items?: unknown } | null)?.items;
        setEvents(flattenMonitorEvents(items));
        writeMonitorCache(projectUuid, items);
        setError(null);
        setLoading(false);
      },
      onError: (message) => {
        setEvents((shown) => shown ?? flattenMonitorEvents(readMonitorCache(projectUuid)));
        setError(message);
        setLoading(false);
      },
    });
  };

  useEffect(() => {
    setEvents(flattenMonitorEvents(readMonitorCache(projectUuid)));
    setSeen(readMonitorSeen(projectUuid));
    setError(null);
    refresh();
    return load.cancel;
    // refresh reads nothing but the project uuid
  }, [projectUuid, load]);

  const markSeen = () => {
    const newest = events?.[0]?.uuid;
    if (typeof newest === 'string') {
      writeMonitorSeen(projectUuid, newest);
      setSeen(newest);
    }
  };
  const fresh = hasNewActivity(events, seen);

  return (
    <Popover
      open={open}
      onOpenChange={(next) => {
        setOpen(next);
        if (next) markSeen();
      }}
    >
      <PopoverTrigger asChild>
        <Button
          variant="ghost"
          size="icon-sm"
          className="relative text-muted-foreground"
          title="Monitors"
          aria-label={fresh ? 'Monitors — new activity' : 'Monitors'}
        >
          <BellIcon />
          {fresh && <span aria-hidden="true" className="absolute top-1.5 right-1.5 size-2 rounded-full bg-blue-500" />}
        </Button>
      </PopoverTrigger>
      <PopoverContent align="end" className="flex max-h-[70vh] w-96 flex-col gap-3 overflow-y-auto p-0">
        <div className="sticky top-0 flex items-center justify-between border-b bg-popover px-4 py-2.5">
          <span className="flex items-center gap-2 text-xs font-semibold tracking-wider text-muted-foreground uppercase">
            <BellIcon className="size-3.5" aria-hidden="true" /> Monitors
          </span>
          <Button variant="ghost" size="icon-xs" aria-label="Refresh" title="Refresh" disabled={loading} onClick={refresh}>
            <RefreshCwIcon className={cn(loading && 'animate-spin')} />
          </Button>
        </div>
        <div className="flex flex-col gap-4 px-4 pb-4">
          <ErrorLine>{error}</ErrorLine>
          {events === null ? (
            <p className="m-0 text-sm text-muted-foreground">Loading…</p>
          ) : events.length === 0 ? (
            <p className="m-0 text-sm text-muted-foreground">
              News and announcements about this project's company appear here as they happen.
            </p>
          ) : (
            events.map((event, i) => <FeedEvent key={event.uuid ?? i} event={event} />)
          )}
        </div>
      </PopoverContent>
    </Popover>
  );
}

function FeedEvent({ event }: { event: MonitorEvent }) {
  const citations = citationsOf(event);
  const content = typeof event.content === 'string' ? event.content : '';
  const first = citations[0];
  return (
    <article className="flex flex-col gap-1.5 text-sm">
      <div className="flex items-center gap-1.5">
        <span className="text-xs text-muted-foreground">{event.eventDate}</span>
        {(event.confidence || event.reasoning) && (
          <Popover>
            <PopoverTrigger asChild>
              <Button variant="ghost" size="icon-xs" className="text-muted-foreground" aria-label="Why this was flagged">
                <InfoIcon />
              </Button>
            </PopoverTrigger>
            <PopoverContent side="left" className="flex w-64 flex-col gap-1 p-3 text-sm">
              {event.confidence && (
                <span className="text-[11px] font-semibold tracking-wider text-muted-foreground uppercase">
                  {event.confidence} confidence
                </span>
              )}
              {event.reasoning && <p className="m-0">{event.reasoning}</p>}
            </PopoverContent>
          </Popover>
        )}
      </div>
      {first?.url ? (
        <FeedLink url={first.url} className="break-words text-foreground no-underline underline-offset-2 hover:underline">
          {content}
        </FeedLink>
      ) : (
        <p className="m-0 break-words">{content}</p>
      )}
      {citations.length > 1 && (
        <ul className="m-0 flex list-none flex-wrap gap-x-3 gap-y-1 p-0">
          {citations.slice(1).map((c, i) => (
            <li key={i}>
              <FeedLink
                url={c.url as string}
                className="inline-flex max-w-full items-center gap-1.5 text-xs text-muted-foreground no-underline hover:text-foreground hover:underline"
              >
                <img src={faviconUrl(c.url as string)} loading="lazy" alt="" className="size-3.5 shrink-0 rounded-sm" />
                <span className="truncate">{c.title || linkHost(c.url as string)}</span>
              </FeedLink>
            </li>
          ))}
        </ul>
      )}
    </article>
  );
}
