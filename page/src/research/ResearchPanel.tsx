import type { ResearchPanelSlotProps } from '../lib/researchViews';

/** Placeholder until the research panel lands. */
export function ResearchPanel(_props: ResearchPanelSlotProps) {
  return null;
}
