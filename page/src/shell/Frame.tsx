// The signed-in frame: title strip, rail, breadcrumbs and the route's view. A chunk of its own, so
// the sign-in screen never loads it; its state lives in AppRoot, whose loads start while it loads.
import { lazy, Suspense, useState } from 'react';
import logoUrl from '../assets/tavlo-logo.png';
import { HomeView } from '../home/HomeView';
import { usePainted } from '../lib/afterPaint';
import type { Project, SessionInfo, UserProfile } from '../lib/types';
import { SettingsView } from '../session/SettingsView';
import { Breadcrumbs } from './Breadcrumbs';
import { crumbsFor, unseenTitleOf } from './crumbs';
import * as views from './featureViews';
import { Rail } from './Rail';
import type { Desk, Route } from './route';
import { TitleBar } from './TitleBar';

// Loaded once the frame is painted (see FrameHosts.tsx).
const FrameHosts = lazy(() => import('./FrameHosts'));

export interface FrameProps {
  route: Route;
  setRoute: (route: Route) => void;
  projects: Project[] | null;
  projectsError: string | null;
  desks: Desk[];
  desksError: string | null;
  pinned: ReadonlySet<string>;
  togglePin: (uuid: string) => void;
  /** A project was created or removed: the lists load again. */
  raiseProjectsVersion: () => void;
  outsideRemovals: number;
  /** A project was removed from the rail. */
  projectRemoved: (uuid: string) => void;
  /** The open project was removed from its header tools. */
  openProjectRemoved: () => void;
  profile: UserProfile | null;
  sessionInfo: SessionInfo | null;
  busy: boolean;
  checkSession: () => void;
  error: string | null;
  help: () => void;
  signOut: () => void;
  /** A notice about the session that waits for the toast host. */
  sessionNotice: string | null;
  noticeShown: () => void;
}

export default function Frame({
  route,
  setRoute,
  projects,
  projectsError,
  desks,
  desksError,
  pinned,
  togglePin,
  raiseProjectsVersion,
  outsideRemovals,
  projectRemoved,
  openProjectRemoved,
  profile,
  sessionInfo,
  busy,
  checkSession,
  error,
  help,
  signOut,
  sessionNotice,
  noticeShown,
}: FrameProps) {
  const [railOpen, setRailOpen] = useState(true);
  const painted = usePainted();

  const openProject = projectOf(route, projects);
  const crumbs = crumbsFor(route, projects, desks, setRoute);
  const hiddenTitle = unseenTitleOf(route, crumbs);
  const headerTools = openProject && (
    <Suspense fallback={null}>
      <views.ProjectHeaderTools item={openProject} onRemoved={openProjectRemoved} />
    </Suspense>
  );

  return (
    <div
      className="grid h-full overflow-hidden"
      style={{
        gridTemplateColumns: railOpen ? 'var(--spacing-rail) 1fr' : '0 1fr',
        gridTemplateRows: 'var(--spacing-titlebar) var(--spacing-header) 1fr',
      }}
    >
      {/* The banner: title strip, wordmark and breadcrumbs, laid on the frame's own grid cells. */}
      <header className="col-span-2 row-span-2 grid grid-cols-subgrid grid-rows-subgrid">
        <TitleBar railOpen={railOpen} onToggleRail={() => setRailOpen((open) => !open)} />
        {railOpen ? (
          <div className="flex items-center border-r border-b border-rail-border bg-rail px-4">
            <img src={logoUrl} alt="Tavlo" className="h-[26px] w-auto dark:brightness-0 dark:invert-[0.92]" />
          </div>
        ) : (
          <div aria-hidden="true" />
        )}
        <Breadcrumbs crumbs={crumbs} tools={headerTools} />
      </header>
      {railOpen ? (
        <Rail
          route={route}
          onNavigate={setRoute}
          projects={projects}
          projectsError={projectsError}
          briefCategories={desks}
          briefCategoriesError={desksError}
          onAddProject={() => setRoute({ view: 'projects', intake: true })}
          pinnedUuids={pinned}
          onTogglePin={togglePin}
          onProjectRemoved={projectRemoved}
          profile={profile}
          onHelp={help}
          onSignOut={signOut}
        />
      ) : (
        <div aria-hidden="true" />
      )}
      <main className="content">
        {hiddenTitle && <h1 className="sr-only">{hiddenTitle}</h1>}
        <Suspense fallback={<p className="dim">Loading…</p>}>
          <RouteView
            route={route}
            onNavigate={setRoute}
            projects={projects}
            pinned={pinned}
            onTogglePin={togglePin}
            onProjectsChanged={raiseProjectsVersion}
            outsideRemovals={outsideRemovals}
            profile={profile}
            sessionInfo={sessionInfo}
            busy={busy}
            onCheckSession={checkSession}
          />
        </Suspense>
        {error && <p role="alert" className="error">{error}</p>}
      </main>
      {painted && (
        <Suspense fallback={null}>
          <FrameHosts sessionNotice={sessionNotice} noticeShown={noticeShown} />
        </Suspense>
      )}
    </div>
  );
}

/** The open project's record, when the route names one that the list holds. */
function projectOf(route: Route, projects: Project[] | null): Project | null {
  if (route.view !== 'project') return null;
  return projects?.find((project) => project.uuid === route.uuid) ?? null;
}

interface RouteViewProps {
  route: Route;
  onNavigate: (route: Route) => void;
  projects: Project[] | null;
  pinned: ReadonlySet<string>;
  onTogglePin: (uuid: string) => void;
  onProjectsChanged: () => void;
  outsideRemovals: number;
  profile: UserProfile | null;
  sessionInfo: SessionInfo | null;
  busy: boolean;
  onCheckSession: () => void;
}

const renderWorkspace = (project: Project) => <views.ProjectWorkspace project={project} research={views.researchViews} />;

/** The view of the route. One projects view serves both project routes, so its list survives the move. */
function RouteView({
  route,
  onNavigate,
  projects,
  pinned,
  onTogglePin,
  onProjectsChanged,
  outsideRemovals,
  ...settings
}: RouteViewProps) {
  const openProject = (uuid: string) => onNavigate({ view: 'project', uuid });
  switch (route.view) {
    case 'home':
      return (
        <HomeView
          profile={settings.profile}
          projects={projects}
          pinnedUuids={pinned}
          onTogglePin={onTogglePin}
          onOpenIntake={() => onNavigate({ view: 'projects', intake: true })}
          onOpenProject={openProject}
        />
      );
    case 'projects':
    case 'project':
      return (
        <views.ProjectsView
          selectedUuid={route.view === 'project' ? route.uuid : null}
          intakeOpen={route.view === 'projects' && Boolean(route.intake)}
          onChanged={onProjectsChanged}
          onOpenProject={openProject}
          onBackToList={() => onNavigate({ view: 'projects' })}
          onOpenIntake={() => onNavigate({ view: 'projects', intake: true })}
          renderWorkspace={renderWorkspace}
          outsideRemovals={outsideRemovals}
        />
      );
    case 'briefs':
      return <views.DailyBriefView category={route.category} />;
    case 'billing':
      return <views.BillingView onOpenProject={openProject} />;
    case 'settings':
      return <SettingsView {...settings} />;
    case 'organizations':
      return (
        <>
          <h1>Organizations</h1>
          <p className="dim">Shared workspaces for a whole firm arrive in a later phase.</p>
        </>
      );
  }
}
