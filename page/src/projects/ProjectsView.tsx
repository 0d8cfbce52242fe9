import type { ReactNode } from 'react';
import type { Project } from '../lib/types';

export interface ProjectsViewProps {
  selectedUuid: string | null;
  intakeOpen: boolean;
  onChanged: () => void;
  onOpenProject: (uuid: string) => void;
  onBackToList: () => void;
  onOpenIntake: () => void;
  /** The open project's workspace, composed by the shell. */
  renderWorkspace: (project: Project) => ReactNode;
}

/** Placeholder until the projects view lands. */
export function ProjectsView(_props: ProjectsViewProps) {
  return <h1>Projects</h1>;
}
