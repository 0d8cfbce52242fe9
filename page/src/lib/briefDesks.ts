import type { BriefsPage } from './types';

/** A desk of the daily brief: a story category with its display label. */
export interface BriefDesk {
  category: string;
  label: string;
}

/** The daily brief's desks: distinct categories with a label (the last label wins), sorted by label. */
export function desksFromBriefs(answer: BriefsPage | null | undefined): BriefDesk[] {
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
