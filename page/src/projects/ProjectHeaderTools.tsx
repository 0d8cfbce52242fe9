import type { Project } from '../lib/types';

export interface ProjectHeaderToolsProps {
  item: Project;
  onRemoved: () => void;
}

/** Placeholder until the header tools land. */
export function ProjectHeaderTools(_props: ProjectHeaderToolsProps) {
  return null;
}
