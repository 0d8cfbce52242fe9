import type { ComparableReportReaderSlotProps } from '../lib/researchViews';

/** Placeholder until the comparable reader lands. */
export function ComparableReportReader(_props: ComparableReportReaderSlotProps) {
  return null;
}
