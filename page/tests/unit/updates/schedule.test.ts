import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { msUntilNextUpdateCheck } from '../../../src/updates/schedule';

const HOUR = 3_600_000;

describe('msUntilNextUpdateCheck', () => {
  // A fixed zone with daylight-saving changes on 29 March and 25 October 2026.
  const zone = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = 'Europe/Berlin';
  });
  afterAll(() => {
    process.env.TZ = zone;
  });

  it.each([
    ['one second before six', [2026, 5, 10, 5, 59, 59], 1000],
    ['six exactly: tomorrow', [2026, 5, 10, 6, 0, 0, 0], 24 * HOUR],
    ['one millisecond after six', [2026, 5, 10, 6, 0, 0, 1], 24 * HOUR - 1],
    ['midnight', [2026, 5, 10, 0, 0, 0], 6 * HOUR],
    ['evening', [2026, 5, 10, 22, 30, 0], 7.5 * HOUR],
    ['across the spring change (23-hour day)', [2026, 2, 28, 6, 0, 0], 23 * HOUR],
    ['across the autumn change (25-hour day)', [2026, 9, 24, 6, 0, 0], 25 * HOUR],
    ['on the spring change, before six', [2026, 2, 29, 1, 0, 0], 4 * HOUR],
    ['across the year end', [2026, 11, 31, 12, 0, 0], 18 * HOUR],
  ] as Array<[string, number[], number]>)('%s', (_, parts, expected) => {
    // Built here, in the fixed zone (the table is made before the zone is set).
    const [year, month, ...rest] = parts;
    expect(msUntilNextUpdateCheck(new Date(year, month, ...rest))).toBe(expected);
  });

  it('really runs in the fixed zone', () => {
    expect(new Date(2026, 0, 1).getTimezoneOffset()).toBe(-60);
    expect(new Date(2026, 6, 1).getTimezoneOffset()).toBe(-120);
  });
});
