import type { ReportReaderSlotProps } from '../lib/researchViews';

/** Placeholder until the report reader lands. */
export function ReportReader(_props: ReportReaderSlotProps) {
  return null;
}
