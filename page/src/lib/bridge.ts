// The one place that touches the native bridge. The native shell installs
// window.__TAVLO_BRIDGE__ into the top document before the page's scripts run;
// everything else on the page goes through nativeApi (or plugins) instead.

export type EventHandler = (payload: unknown) => void;

export interface TavloBridge {
  invoke(cmd: string, args?: object): Promise<unknown>;
  listen(event: string, handler: EventHandler): () => void;
  /** The site-icon service's origin, a build setting of the native side. */
  faviconOrigin?: string;
}

declare global {
  interface Window {
    __TAVLO_BRIDGE__?: TavloBridge;
  }
}

export const BRIDGE_MISSING = 'native bridge unavailable';

function bridge(): TavloBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__TAVLO_BRIDGE__;
}

/** Sends a command; resolves to its JSON result, rejects with the native error text. */
export function invoke<T = unknown>(cmd: string, args: object = {}): Promise<T> {
  const b = bridge();
  if (!b) return Promise.reject(BRIDGE_MISSING);
  try {
    return b.invoke(cmd, args) as Promise<T>;
  } catch (e) {
    return Promise.reject(errorText(e));
  }
}

/**
 * Subscribes to a native event. Resolves to the function that ends the
 * subscription; the page's handler is dropped first so no late event reaches it.
 */
export function listen(event: string, handler: EventHandler): Promise<() => Promise<void>> {
  const b = bridge();
  if (!b) return Promise.reject(BRIDGE_MISSING);
  let active = true;
  let unlisten: () => void;
  try {
    unlisten = b.listen(event, (payload) => {
      if (active) handler(payload);
    });
  } catch (e) {
    return Promise.reject(errorText(e));
  }
  return Promise.resolve(async () => {
    active = false;
    unlisten();
  });
}

/** The public site-icon service the page may load images from (the native side names the build's one). */
export const DEFAULT_FAVICON_ORIGIN = 'https://icons.duckduckgo.com';

export function faviconOrigin(): string {
  const origin = bridge()?.faviconOrigin;
  return typeof origin === 'string' && /^https?:\/\/[^/]+$/.test(origin) ? origin : DEFAULT_FAVICON_ORIGIN;
}

/** The text a failed call is shown as: native rejections are already plain strings. */
export function errorText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  try {
    return String(reason);
  } catch {
    return 'unknown error';
  }
}

/** The native event that carries the messages of calls made with {@link invokeWithChannel}. */
export const CHANNEL_EVENT = 'channel:message';

let nextChannelId = 1;

/**
 * Sends a command that reports along the way (a download's progress): each message the native side
 * sends on the call's channel reaches `onMessage` in order, and a successful call settles only after
 * its channel's last message, so no message arrives after the answer. A refused call settles at once.
 */
export function invokeWithChannel<T = unknown>(
  cmd: string,
  args: object,
  onMessage: (message: unknown) => void,
  channelKey = 'onEvent',
): Promise<T> {
  const b = bridge();
  if (!b) return Promise.reject(BRIDGE_MISSING);
  const id = nextChannelId++;
  let ended = false;
  let afterEnd: (() => void) | null = null;
  let stop: () => void = () => {};
  const finish = () => {
    ended = true;
    stop();
    afterEnd?.();
  };
  try {
    stop = b.listen(CHANNEL_EVENT, (payload) => {
      const message = payload as { id?: unknown; end?: unknown; message?: unknown } | null;
      if (ended || !message || message.id !== id) return;
      if (message.end === true) finish();
      else onMessage(message.message);
    });
  } catch (e) {
    return Promise.reject(errorText(e));
  }
  return new Promise<T>((resolve, reject) => {
    invoke<T>(cmd, { ...args, [channelKey]: id }).then(
      (value) => {
        if (ended) resolve(value);
        else afterEnd = () => resolve(value);
      },
      (reason: unknown) => {
        ended = true;
        stop();
        reject(errorText(reason));
      },
    );
  });
}
