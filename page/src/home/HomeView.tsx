import { FolderPlusIcon, SparklesIcon } from 'lucide-react';
import type { Project, UserProfile } from '../lib/types';
import { Button } from '../lib/ui/button';
import { Empty, EmptyContent, EmptyDescription, EmptyHeader, EmptyIcon, EmptyTitle } from '../lib/ui/empty';
import { NotesSection } from './NotesSection';
import { PinnedProjectCard } from './PinnedProjectCard';

export interface HomeViewProps {
  profile?: UserProfile | null;
  /** Null while the list loads. */
  projects: Project[] | null;
  pinnedUuids: ReadonlySet<string>;
  onTogglePin?: (uuid: string) => void;
  onOpenIntake?: () => void;
  onOpenProject: (uuid: string) => void;
}

/** The start view: a welcome before the first project, then the pinned projects and the notes. */
export function HomeView({ profile, projects, pinnedUuids, onTogglePin, onOpenIntake, onOpenProject }: HomeViewProps) {
  if (projects === null) return <p className="dim">Loading…</p>;

  if (projects.length === 0) {
    const name = typeof profile?.name === 'string' && profile.name ? `, ${profile.name}` : '';
    return (
      <Empty className="my-auto">
        <EmptyHeader>
          <EmptyIcon variant="icon">
            <SparklesIcon />
          </EmptyIcon>
          <EmptyTitle className="text-2xl font-semibold">{`Welcome${name}`}</EmptyTitle>
          <EmptyDescription>
            A project is where Tavlo gathers and tracks research — on a company, a market, or a topic. Everything it finds
            lands there, cited back to where it came from, and you can ask questions of it as it grows.
          </EmptyDescription>
        </EmptyHeader>
        <EmptyContent>
          <Button onClick={onOpenIntake}>
            <FolderPlusIcon aria-hidden="true" />
            Start First Project
          </Button>
        </EmptyContent>
      </Empty>
    );
  }

  const pinned = projects.filter((project) => project.uuid && pinnedUuids.has(project.uuid));
  return (
    <>
      <section data-slot="pinned-projects" className="flex flex-col gap-3">
        <h2>Pinned Projects</h2>
        {pinned.length === 0 ? (
          <p className="dim">Pinned projects keep the work you care about most front and center.</p>
        ) : (
          <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-3">
            {pinned.map((project) => (
              <PinnedProjectCard
                key={project.uuid}
                project={project}
                onOpen={() => onOpenProject(project.uuid!)}
                onUnpin={() => onTogglePin?.(project.uuid!)}
              />
            ))}
          </div>
        )}
      </section>
      <NotesSection onOpenProject={onOpenProject} />
    </>
  );
}
