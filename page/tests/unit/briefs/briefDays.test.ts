import { describe, expect, it } from 'vitest';
import { briefsOfDesk, groupBriefDays } from '../../../src/briefs/briefDays';
import type { BriefItem } from '../../../src/lib/types';

const options = { locale: 'en-US', timeZone: 'UTC' };
const summary = (items: BriefItem[], category = 'all') =>
  groupBriefDays(briefsOfDesk(items, category), options).map((day) => [day.label, day.items.map((s) => s.index)]);

describe('day groups', () => {
  it('keeps the service order: runs with one label stay apart', () => {
    const items = [{ date: '2026-12-17' }, { date: '2026-12-17T18:00:00Z' }, { date: '2026-12-16' }, { date: '2026-12-17' }];
    expect(summary(items)).toEqual([
      ['Thursday, December 17, 2026', [0, 1]],
      ['Wednesday, December 16, 2026', [2]],
      ['Thursday, December 17, 2026', [3]],
    ]);
  });

  it('puts missing and unreadable dates under "Earlier", one group per run', () => {
    const items = [{ date: null }, { date: 'n/a' }, { date: '2026-12-17' }, {}];
    expect(summary(items)).toEqual([
      ['Earlier', [0, 1]],
      ['Thursday, December 17, 2026', [2]],
      ['Earlier', [3]],
    ]);
  });
});

describe('desk filter', () => {
  const items = [
    { category: 'energy', date: '2026-12-17' },
    { categoryLabel: 'Wire', date: '2026-12-17' },
    null as unknown as BriefItem,
    { category: 'energy', date: '2026-12-16' },
    { category: 'Energy', date: '2026-12-16' },
  ];

  it.each([
    ['all', [0, 1, 3, 4]],
    ['energy', [0, 3]],
    ['Wire', []],
    ['unknown', []],
  ])('%s keeps the cards at their places in the whole list', (category, indexes) => {
    expect(briefsOfDesk(items, category as string).map((story) => story.index)).toEqual(indexes);
  });
});
