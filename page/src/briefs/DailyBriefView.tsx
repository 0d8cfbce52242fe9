export interface DailyBriefViewProps {
  category: string;
}

/** Placeholder until the daily brief lands. */
export function DailyBriefView(_props: DailyBriefViewProps) {
  return <h1>Daily brief</h1>;
}
