export interface DayLabelOptions {
  locale?: string;
  timeZone?: string;
}

const CALENDAR_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
const FULL_DAY = { weekday: 'long', year: 'numeric', month: 'long', day: 'numeric' } as const;

/**
 * The heading of a day group: the full date in the system locale, or "Earlier" for a missing or
 * unreadable date. A bare calendar date ("2026-12-17") names that day wherever the reader is: the
 * date parser would read it as midnight UTC and put it on the day before west of Greenwich.
 */
export function briefDayLabel(date: string | null | undefined, options: DayLabelOptions = {}): string {
  if (!date) return 'Earlier';
  const calendar = CALENDAR_DATE.exec(date);
  if (calendar) {
    const [, year, month, day] = calendar.map(Number);
    const noon = new Date(Date.UTC(year, month - 1, day, 12));
    if (noon.getUTCMonth() !== month - 1 || noon.getUTCDate() !== day) return 'Earlier';
    return noon.toLocaleDateString(options.locale, { ...FULL_DAY, timeZone: 'UTC' });
  }
  const parsed = new Date(date);
  if (Number.isNaN(parsed.getTime())) return 'Earlier';
  return parsed.toLocaleDateString(options.locale, { ...FULL_DAY, timeZone: options.timeZone });
}
