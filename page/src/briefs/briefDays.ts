import type { BriefItem } from '../lib/types';
import { nonEmptyText } from '../lib/utils';
import { briefDayLabel, type DayLabelOptions } from './briefDayLabel';

/** A story together with its place in the whole loaded list, which identifies its card. */
export interface PlacedBrief {
  index: number;
  item: BriefItem;
}

export interface BriefDay {
  label: string;
  items: PlacedBrief[];
}

/** The stories of one desk ("all" for every desk), in the service's order. */
export function briefsOfDesk(items: readonly BriefItem[], category: string): PlacedBrief[] {
  // Entries that are not records have nothing to show; the others keep their positions.
  const placed = items.map((item, index) => ({ index, item })).filter(({ item }) => item !== null && typeof item === 'object');
  return category === 'all' ? placed : placed.filter(({ item }) => item.category === category);
}

/** Runs of neighbouring stories with the same day label; the order is never changed. */
export function groupBriefDays(stories: readonly PlacedBrief[], options?: DayLabelOptions): BriefDay[] {
  const days: BriefDay[] = [];
  for (const story of stories) {
    const label = briefDayLabel(nonEmptyText(story.item.date), options);
    const last = days.at(-1);
    if (last && last.label === label) last.items.push(story);
    else days.push({ label, items: [story] });
  }
  return days;
}
