/** Where and when times are written; the system's locale, zone and clock unless a caller fixes them. */
export interface ClockOptions {
  now?: Date;
  locale?: string;
  timeZone?: string;
}

// A formatter costs far more to make than to use (a 500-turn chat labels every turn): one per
// locale, zone and shape, kept for the page's life.
const formatters = new Map<string, Intl.DateTimeFormat>();
function formatter(locale: string | undefined, timeZone: string | undefined, shape: Intl.DateTimeFormatOptions) {
  const key = JSON.stringify([locale ?? null, timeZone ?? null, shape]);
  let made = formatters.get(key);
  if (!made) formatters.set(key, (made = new Intl.DateTimeFormat(locale, { ...shape, timeZone })));
  return made;
}

const DAY: Intl.DateTimeFormatOptions = { year: 'numeric', month: '2-digit', day: '2-digit' };
const TIME: Intl.DateTimeFormatOptions = { hour: 'numeric', minute: '2-digit' };
const MONTH_DAY: Intl.DateTimeFormatOptions = { month: 'short', day: 'numeric' };

const dayKey = (date: Date, timeZone: string | undefined) => formatter('en-US', timeZone, DAY).format(date);

/**
 * When something happened, as notes, chat turns and documents show it: the time alone for today's
 * local calendar day, otherwise the short month, the day, " at " and the time. Empty for a missing or
 * unreadable date.
 */
export function dayTimeLabel(iso: string | null | undefined, options: ClockOptions = {}): string {
  if (!iso) return '';
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return '';
  const { now = new Date(), locale, timeZone } = options;
  const time = formatter(locale, timeZone, TIME).format(date);
  if (dayKey(date, timeZone) === dayKey(now, timeZone)) return time;
  return `${formatter(locale, timeZone, MONTH_DAY).format(date)} at ${time}`;
}
