import type { Project } from '../lib/types';

export interface HomeViewProps {
  projects: Project[] | null;
  pinnedUuids: ReadonlySet<string>;
  onOpenProject: (uuid: string) => void;
}

/** Placeholder until the home view lands. */
export function HomeView(_props: HomeViewProps) {
  return <h1>Home</h1>;
}
