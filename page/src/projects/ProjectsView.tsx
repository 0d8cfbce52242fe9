import { useEffect, useRef, useState, type ReactNode } from 'react';
import { errorText } from '../lib/bridge';
import * as nativeApi from '../lib/nativeApi';
import type { Project } from '../lib/types';
import { useLatestLoad } from '../lib/useLatestLoad';
import { IntakeConversation } from './IntakeConversation';
import type { IntakeCreate } from './intakeTypes';
import { ProjectList } from './ProjectList';
import { newestFirst } from './projectText';

export interface ProjectsViewProps {
  selectedUuid: string | null;
  intakeOpen: boolean;
  onChanged: () => void;
  onOpenProject: (uuid: string) => void;
  onBackToList: () => void;
  onOpenIntake: () => void;
  /** The open project's workspace, composed by the shell. */
  renderWorkspace: (project: Project) => ReactNode;
  /** Raised when a project was removed elsewhere (rail, header tools): the list loads again. */
  outsideRemovals?: number;
}

/**
 * The two project routes in one view: the list (or the intake), and one project's workspace. The
 * loaded list outlives moves between them; creating and removing projects happen here.
 */
export function ProjectsView(props: ProjectsViewProps) {
  const { selectedUuid, intakeOpen, onChanged, onOpenProject, onBackToList, onOpenIntake } = props;
  const [projects, setProjects] = useState<Project[] | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [reloads, setReloads] = useState(0);
  const [busy, setBusy] = useState(false);
  const [actionError, setActionError] = useState<string | null>(null);
  // Set synchronously, so a second create or remove started in the same moment does nothing.
  const inFlight = useRef(false);
  const load = useLatestLoad();

  useEffect(() => {
    setLoadError(null);
    load.run(() => nativeApi.projectsList(100), {
      onValue: (answer) => setProjects(Array.isArray(answer?.items) ? answer.items : []),
      onError: setLoadError,
    });
    return load.cancel;
  }, [reloads, props.outsideRemovals, load]);

  // An earlier removal's failure is not the new conversation's business.
  useEffect(() => {
    if (intakeOpen) setActionError(null);
  }, [intakeOpen]);

  const create = async (request: IntakeCreate): Promise<boolean> => {
    if (inFlight.current) return false;
    inFlight.current = true;
    setBusy(true);
    setActionError(null);
    try {
      const answer = (await nativeApi.projectsCreate({ kind: 'company', ...request })) as { project?: Project } | null;
      setProjects(null);
      setReloads((n) => n + 1);
      onChanged();
      const uuid = answer?.project?.uuid;
      if (typeof uuid === 'string' && uuid) onOpenProject(uuid);
      return true;
    } catch (reason) {
      setActionError(errorText(reason));
      return false;
    } finally {
      inFlight.current = false;
      setBusy(false);
    }
  };

  const remove = async (project: Project) => {
    const uuid = project.uuid;
    if (!uuid || inFlight.current) return;
    inFlight.current = true;
    setBusy(true);
    setActionError(null);
    try {
      await nativeApi.projectsRemove(uuid);
      setProjects((current) => current?.filter((p) => p.uuid !== uuid) ?? current);
      onBackToList();
      onChanged();
    } catch (reason) {
      setActionError(errorText(reason));
    } finally {
      inFlight.current = false;
      setBusy(false);
    }
  };

  if (selectedUuid === null && intakeOpen) return (
      <IntakeConversation onCreate={create} busy={busy} error={actionError} onStartOver={() => setActionError(null)} />
    );

  if (selectedUuid !== null) {
    const project = projects?.find((p) => p.uuid === selectedUuid);
    if (!project)
      return <p className="dim wrap-anywhere">{loadError ? `Couldn’t load this project: ${loadError}` : 'Loading project…'}</p>;
    return <>{props.renderWorkspace(project)}</>;
  }

  return (
    <ProjectList
      projects={projects && newestFirst(projects)}
      loadError={loadError}
      actionError={actionError}
      busy={busy}
      onOpenProject={onOpenProject}
      onOpenIntake={onOpenIntake}
      onRemove={(project) => void remove(project)}
    />
  );
}
