/** Where and when times are written; the system's locale, zone and clock unless a caller fixes them. */
export interface ClockOptions {
  now?: Date;
  locale?: string;
  timeZone?: string;
}

// A formatter costs far more to make than to use (a 500-turn chat labels every turn): one per
// locale, zone and shape, kept for the page's life. Shapes are the named constants below, so the
// key is cheap to build.
type Shape = 'day' | 'time' | 'monthDay' | 'full';
const SHAPES: Record<Shape, Intl.DateTimeFormatOptions> = {
  day: { year: 'numeric', month: '2-digit', day: '2-digit' },
  time: { hour: 'numeric', minute: '2-digit' },
  monthDay: { month: 'short', day: 'numeric' },
  // What Date.prototype.toLocaleString() writes.
  full: { year: 'numeric', month: 'numeric', day: 'numeric', hour: 'numeric', minute: 'numeric', second: 'numeric' },
};
const formatters = new Map<string, Intl.DateTimeFormat>();
function formatter(locale: string | undefined, timeZone: string | undefined, shape: Shape) {
  const key = `${shape}|${locale ?? ''}|${timeZone ?? ''}`;
  let made = formatters.get(key);
  if (!made) formatters.set(key, (made = new Intl.DateTimeFormat(locale, { ...SHAPES[shape], timeZone })));
  return made;
}

const dayKey = (date: Date, timeZone: string | undefined) => formatter('en-US', timeZone, 'day').format(date);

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
  const time = formatter(locale, timeZone, 'time').format(date);
  if (dayKey(date, timeZone) === dayKey(now, timeZone)) return time;
  return `${formatter(locale, timeZone, 'monthDay').format(date)} at ${time}`;
}

/** The date and time in full, as `Date.prototype.toLocaleString()` writes it; empty for an unreadable date. */
export function fullDateTimeLabel(iso: string): string {
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? '' : formatter(undefined, undefined, 'full').format(date);
}
