import { describe, expect, it } from 'vitest';
import { briefDayLabel } from '../../../src/briefs/briefDayLabel';

describe('briefDayLabel', () => {
  it.each([
    ['missing', null, 'UTC', 'Earlier'],
    ['empty', '', 'UTC', 'Earlier'],
    ['unreadable', 'soon', 'UTC', 'Earlier'],
    ['a calendar day that does not exist', '2026-02-30', 'UTC', 'Earlier'],
    // A bare calendar date names its day in every zone, also west of Greenwich.
    ['calendar date west of UTC', '2026-12-17', 'America/Los_Angeles', 'Thursday, December 17, 2026'],
    ['calendar date east of UTC', '2026-12-17', 'Pacific/Auckland', 'Thursday, December 17, 2026'],
    ['an instant takes the local day', '2026-12-17T03:00:00Z', 'America/New_York', 'Wednesday, December 16, 2026'],
    ['local midnight', '2026-12-17T05:00:00Z', 'America/New_York', 'Thursday, December 17, 2026'],
    // New York: 02:00 EST -> 03:00 EDT on 8 March 2026, 02:00 EDT -> 01:00 EST on 1 November.
    ['spring forward: late the evening before', '2026-03-08T04:30:00Z', 'America/New_York', 'Saturday, March 7, 2026'],
    ['spring forward: just before the change', '2026-03-08T06:59:00Z', 'America/New_York', 'Sunday, March 8, 2026'],
    ['fall back: the first 01:30', '2026-11-01T05:30:00Z', 'America/New_York', 'Sunday, November 1, 2026'],
    ['fall back: 23:30 after the change', '2026-11-02T04:30:00Z', 'America/New_York', 'Sunday, November 1, 2026'],
  ])('%s', (_, date, timeZone, expected) => {
    expect(briefDayLabel(date, { locale: 'en-US', timeZone })).toBe(expected);
  });
});
