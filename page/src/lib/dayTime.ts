/** Where and when times are written; the system's locale, zone and clock unless a caller fixes them. */
export interface ClockOptions {
  now?: Date;
  locale?: string;
  timeZone?: string;
}

const dayKey = (date: Date, timeZone: string | undefined) =>
  new Intl.DateTimeFormat('en-US', { timeZone, year: 'numeric', month: '2-digit', day: '2-digit' }).format(date);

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
  const time = date.toLocaleTimeString(locale, { hour: 'numeric', minute: '2-digit', timeZone });
  if (dayKey(date, timeZone) === dayKey(now, timeZone)) return time;
  return `${date.toLocaleDateString(locale, { month: 'short', day: 'numeric', timeZone })} at ${time}`;
}
