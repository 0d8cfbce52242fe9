/** The local hour of the daily update check. */
export const DAILY_CHECK_HOUR = 6;

/**
 * Milliseconds from `now` to the next 06:00:00.000 local time: today's if it is still ahead,
 * otherwise tomorrow's, found by calendar date so a day with a daylight-saving change counts its
 * 23 or 25 hours.
 */
export function msUntilNextUpdateCheck(now: Date = new Date()): number {
  const next = new Date(now.getFullYear(), now.getMonth(), now.getDate(), DAILY_CHECK_HOUR, 0, 0, 0);
  if (next.getTime() <= now.getTime()) next.setDate(next.getDate() + 1);
  return next.getTime() - now.getTime();
}
