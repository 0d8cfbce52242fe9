import { describe, expect, it } from 'vitest';
import { dayTimeLabel, fullDateTimeLabel } from '../../src/lib/dayTime';

// Berlin keeps daylight-saving time: clocks go 02:00 -> 03:00 on 29 March 2026 and 03:00 -> 02:00 on 25 October.
const zone = { locale: 'en-US', timeZone: 'Europe/Berlin' };
const at = (iso: string) => new Date(iso);
const plain = (text: string) => text.replace(/\s/g, ' ');

describe('dayTimeLabel', () => {
  it.each([
    ['missing', undefined, '2026-12-17T15:00:00+01:00', ''],
    ['empty', '', '2026-12-17T15:00:00+01:00', ''],
    ['unreadable', 'yesterday-ish', '2026-12-17T15:00:00+01:00', ''],
    ['earlier today', '2026-12-17T09:05:00+01:00', '2026-12-17T15:00:00+01:00', '9:05 AM'],
    ['local midnight, UTC day before', '2026-12-16T23:10:00Z', '2026-12-17T15:00:00+01:00', '12:10 AM'],
    ['one minute before local midnight', '2026-12-16T23:59:00+01:00', '2026-12-17T15:00:00+01:00', 'Dec 16 at 11:59 PM'],
    ['same day of an earlier year', '2025-12-17T10:00:00+01:00', '2026-12-17T15:00:00+01:00', 'Dec 17 at 10:00 AM'],
    ['spring forward: before the change, same day', '2026-03-29T00:30:00+01:00', '2026-03-29T12:00:00+02:00', '12:30 AM'],
    ['spring forward: after the change', '2026-03-29T03:15:00+02:00', '2026-03-29T12:00:00+02:00', '3:15 AM'],
    ['spring forward: late the day before', '2026-03-28T23:30:00+01:00', '2026-03-29T00:45:00+01:00', 'Mar 28 at 11:30 PM'],
    ['fall back: the first 02:30', '2026-10-25T02:30:00+02:00', '2026-10-25T23:30:00+01:00', '2:30 AM'],
    ['fall back: the second 02:30', '2026-10-25T02:30:00+01:00', '2026-10-25T23:30:00+01:00', '2:30 AM'],
    ['fall back: 25 hours earlier is the day before', '2026-10-24T23:30:00+02:00', '2026-10-25T23:30:00+01:00', 'Oct 24 at 11:30 PM'],
  ])('%s', (_, createdAt, now, expected) => {
    expect(plain(dayTimeLabel(createdAt, { ...zone, now: at(now) }))).toBe(expected);
  });
});

describe('fullDateTimeLabel', () => {
  it('writes what toLocaleString writes, from one kept formatter', () => {
    for (const iso of ['2026-12-17T09:05:00Z', '2026-03-29T03:15:00+02:00', '1999-01-01T00:00:00Z'])
      expect(fullDateTimeLabel(iso)).toBe(new Date(iso).toLocaleString());
    expect(fullDateTimeLabel('yesterday-ish')).toBe('');
  });
});
