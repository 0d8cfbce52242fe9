import type { ResearchViews } from '../lib/researchViews';
import type { Project } from '../lib/types';

export interface ProjectWorkspaceProps {
  project: Project;
  /** The research feature's panel and readers, supplied by the shell. */
  research: ResearchViews;
}

/** Placeholder until the workspace lands. */
export function ProjectWorkspace({ project }: ProjectWorkspaceProps) {
  return <h1>{project.name}</h1>;
}
