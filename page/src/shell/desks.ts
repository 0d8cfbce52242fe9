import type { BriefsPage } from '../lib/types';
import type { Desk } from './route';

/** The daily brief's desks: distinct categories with a label (the last label wins), sorted by label. */
export function desksFromBriefs(answer: BriefsPage | null | undefined): Desk[] {
  const labels = new Map<string, string>();
  const items = Array.isArray(answer?.items) ? answer.items : [];
  for (const item of items) {
    const category = item?.category;
    const label = item?.categoryLabel;
    if (typeof category === 'string' && category && typeof label === 'string' && label) labels.set(category, label);
  }
  return Array.from(labels, ([category, label]) => ({ category, label })).sort((a, b) =>
    a.label.localeCompare(b.label),
  );
}
