import { useEffect, useRef } from 'react';
import { Button } from '../lib/ui/button';
import type { Project } from '../lib/types';
import { addedDate, ownershipLabel } from './projectText';

export interface ProjectListProps {
  projects: Project[] | null;
  loadError: string | null;
  actionError: string | null;
  busy: boolean;
  onOpenProject: (uuid: string) => void;
  onOpenIntake: () => void;
  onRemove: (project: Project) => void;
}

/** The user's projects, newest first, with the way to add one. */
export function ProjectList({ projects, loadError, actionError, busy, onOpenProject, onOpenIntake, onRemove }: ProjectListProps) {
  // A removed row takes the focus with it: once the list no longer shows it, the list holds the focus.
  const list = useRef<HTMLUListElement>(null);
  const removing = useRef(false);
  useEffect(() => {
    if (!removing.current) return;
    removing.current = false;
    if (document.activeElement === document.body) list.current?.focus();
  }, [projects]);
  const remove = (project: Project) => {
    removing.current = true;
    onRemove(project);
  };

  // One column, so the head, the lines and the empty panel share the content's left edge.
  return (
    <div className="flex flex-col gap-[18px]">
      <div className="view-head-row">
        <div className="view-head">
          <h1>Projects</h1>
          <p className="dim">Companies you and your organization are tracking.</p>
        </div>
        <Button onClick={onOpenIntake}>Add Project</Button>
      </div>
      {loadError && <p role="alert" className="error">{loadError}</p>}
      {actionError && <p role="alert" className="error">{actionError}</p>}
      {projects === null ? (
        !loadError && <p className="dim">Loading projects…</p>
      ) : projects.length === 0 ? (
        <div className="panel empty-state">
          <h2>No projects yet</h2>
          <p className="dim">
            A project is where Tavlo gathers and tracks research on a subject. The first kind follows a company —
            identified against public registers before anything is saved, so the legal entity and any listing are
            established rather than assumed.
          </p>
          <div className="row">
            <Button onClick={onOpenIntake}>Add Project</Button>
          </div>
        </div>
      ) : (
        <ul ref={list} tabIndex={-1} className="wl-list focus-visible:outline-2 focus-visible:outline-ring">
          {projects.map((project, i) => (
            <ProjectRow
              key={project.uuid ?? `project-${i}`}
              project={project}
              busy={busy}
              onOpen={onOpenProject}
              onRemove={remove}
            />
          ))}
        </ul>
      )}
    </div>
  );
}

function ProjectRow({ project, busy, onOpen, onRemove }: {
  project: Project;
  busy: boolean;
  onOpen: (uuid: string) => void;
  onRemove: (project: Project) => void;
}) {
  const entity = project.primaryEntity ?? null;
  const listing = entity?.listing ?? null;
  const name = project.name || 'Untitled project';
  const uuid = project.uuid;
  return (
    <li className="wl-row">
      <button type="button" className="wl-main" onClick={() => uuid && onOpen(uuid)}>
        <span className="wl-name">{name}</span>
        <span className="wl-meta">
          {entity?.domain && (
            <>
              <span className="mono">{entity.domain}</span>
              <span className="wl-dot">·</span>
            </>
          )}
          <span>{ownershipLabel(entity)}</span>
          <span className="wl-dot">·</span>
          <span>Added {addedDate(project.createdAt)}</span>
          {project.scope === 'personal' && (
            <>
              <span className="wl-dot">·</span>
              <span>Only you</span>
            </>
          )}
        </span>
      </button>
      <div className="wl-side">
        {listing?.ticker && (
          <span className="wl-ticker">
            {listing.ticker}
            {listing.exchangeMic && <span className="wl-exchange"> {listing.exchangeMic}</span>}
          </span>
        )}
        {listing?.registryBacked === true && (
          <span className="wl-verified" title="Confirmed against public company registers">
            Verified
          </span>
        )}
        {uuid && (
          <button
            type="button"
            className="wl-remove"
            aria-label={`Remove ${name}`}
            title="Remove project"
            disabled={busy}
            onClick={() => onRemove(project)}
          >
            ×
          </button>
        )}
      </div>
    </li>
  );
}
