import { Suspense, useCallback, useEffect, useRef, useState } from 'react';
import logoUrl from '../assets/tavlo-logo.png';
import { errorText } from '../lib/bridge';
import * as nativeApi from '../lib/nativeApi';
import type { AuthStatus, Project, SessionInfo, UserProfile } from '../lib/types';
import { firstAuthStatus } from '../lib/startupStatus';
import { useLatestLoad } from '../lib/useLatestLoad';
import { Toaster, toast } from '../lib/ui/sonner';
import { SessionGate } from '../session/SessionGate';
import { SettingsView } from '../session/SettingsView';
import { ReportWatcher } from '../updates/ReportWatcher';
import { UpdaterPrompt } from '../updates/UpdaterPrompt';
import { Breadcrumbs } from './Breadcrumbs';
import { crumbsFor, unseenTitleOf } from './crumbs';
import { desksFromBriefs } from '../lib/briefDesks';
import * as views from './featureViews';
import { getPinnedProjects, savePinnedProjects, togglePinned } from './pinnedProjects';
import { Rail } from './Rail';
import { HOME, type Desk, type Route, type SessionState } from './route';
import { BareTitleStrip, TitleBar } from './TitleBar';

/**
 * The page root: holds every piece of state more than one view needs and hands
 * it down. Shows the sign-in screen until the session is established.
 */
export function AppRoot() {
  const [session, setSession] = useState<SessionState>('loading');
  const [route, setRoute] = useState<Route>(HOME);
  const [railOpen, setRailOpen] = useState(true);
  const [projects, setProjects] = useState<Project[] | null>(null);
  const [projectsError, setProjectsError] = useState<string | null>(null);
  const [pinned, setPinned] = useState<ReadonlySet<string>>(getPinnedProjects);
  const [desks, setDesks] = useState<Desk[]>([]);
  const [desksError, setDesksError] = useState<string | null>(null);
  // Raised after a project is created or removed, so the rail's list loads again.
  const [projectsVersion, setProjectsVersion] = useState(0);
  // Raised when a project is removed outside the projects view (rail, header tools), whose own list
  // would otherwise go on showing it.
  const [outsideRemovals, setOutsideRemovals] = useState(0);
  const [profile, setProfile] = useState<UserProfile | null>(null);
  const [sessionInfo, setSessionInfo] = useState<SessionInfo | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  // A notice about the session that arrived while the frame (and its toast host) was not shown yet.
  const [sessionNotice, setSessionNotice] = useState<string | null>(null);

  const statusLoad = useLatestLoad();
  const projectsLoad = useLatestLoad();
  const desksLoad = useLatestLoad();
  const profileLoad = useLatestLoad();
  const whoamiLoad = useLatestLoad();

  const applyStatus = useCallback((status: AuthStatus | null | undefined) => {
    const signedIn = status?.signedIn === true;
    setSession(signedIn ? 'signed-in' : 'signed-out');
    if (signedIn) return;
    setSessionInfo(null);
    setProfile(null);
    setRoute(HOME);
    setProjects(null);
    setProjectsError(null);
    setDesks([]);
    setDesksError(null);
  }, []);

  // Start-up: ask for the status and listen for session changes at the same time.
  const unsubscribes = useRef<Array<() => Promise<void>>>([]);
  useEffect(() => {
    let mounted = true;
    const keep = (pending: Promise<() => Promise<void>>) =>
      pending.then(
        (unsubscribe) => (mounted ? unsubscribes.current.push(unsubscribe) : void unsubscribe()),
        (reason: unknown) => mounted && setError(errorText(reason)),
      );

    statusLoad.run(firstAuthStatus, {
      onValue: applyStatus,
      onError: (message) => {
        setSession('signed-out');
        setError(message);
      },
    });
    keep(
      nativeApi.listenAuthChanged((status) => {
        statusLoad.cancel(); // a start-up answer arriving now would be older than this event
        setError(null);
        applyStatus(status);
      }),
    );
    keep(nativeApi.listenAuthNotice((message) => setSessionNotice(errorText(message))));
    keep(
      nativeApi.listenAuthError((message) => {
        statusLoad.cancel();
        setError(errorText(message));
        setSession('signed-out');
      }),
    );
    return () => {
      mounted = false;
      for (const unsubscribe of unsubscribes.current.splice(0)) void unsubscribe();
    };
  }, [applyStatus, statusLoad]);

  const signedIn = session === 'signed-in';

  useEffect(() => {
    if (!signedIn) return;
    projectsLoad.run(() => nativeApi.projectsList(100), {
      onValue: (answer) => {
        setProjects(Array.isArray(answer?.items) ? answer.items : []);
        setProjectsError(null);
      },
      onError: (message) => {
        setProjects((previous) => previous ?? []);
        setProjectsError(message);
      },
    });
    return projectsLoad.cancel;
  }, [signedIn, projectsVersion, projectsLoad]);

  useEffect(() => {
    if (!signedIn) return;
    desksLoad.run(() => nativeApi.briefsList(50), {
      onValue: (answer) => {
        setDesks(desksFromBriefs(answer));
        setDesksError(null);
      },
      onError: (message) => {
        setDesks([]);
        setDesksError(message);
      },
    });
    return desksLoad.cancel;
  }, [signedIn, desksLoad]);

  useEffect(() => {
    if (!signedIn) return;
    profileLoad.run(nativeApi.userProfile, { onValue: (answer) => setProfile(answer ?? null) });
    return profileLoad.cancel;
  }, [signedIn, profileLoad]);

  useEffect(() => {
    if (!signedIn) whoamiLoad.cancel();
  }, [signedIn, whoamiLoad]);

  useEffect(() => {
    if (!signedIn || !sessionNotice) return;
    toast.warning(sessionNotice, { duration: 20000 });
    setSessionNotice(null);
  }, [signedIn, sessionNotice]);

  const signIn = () => {
    setError(null);
    setSession('waiting-for-browser');
    nativeApi.startSignIn().catch((reason: unknown) => {
      setError(errorText(reason));
      setSession((current) => (current === 'waiting-for-browser' ? 'signed-out' : current));
    });
  };
  const reportFailure = (reason: unknown) => setError(errorText(reason));
  const signUp = () => void nativeApi.openSignUp().catch(reportFailure);
  const help = () => void nativeApi.openHelp().catch(reportFailure);
  const signOut = () => {
    setBusy(true);
    nativeApi
      .signOut()
      .catch(reportFailure)
      .finally(() => setBusy(false));
  };
  const checkSession = () => {
    setBusy(true);
    setError(null);
    whoamiLoad.run(() => nativeApi.whoami().finally(() => setBusy(false)), {
      onValue: (info) => setSessionInfo(info ?? null),
      onError: setError,
    });
  };
  const togglePin = (uuid: string) => {
    const next = togglePinned(pinned, uuid);
    savePinnedProjects(next);
    setPinned(next);
  };

  const raiseProjectsVersion = () => setProjectsVersion((version) => version + 1);
  const projectRemoved = (uuid: string) => {
    raiseProjectsVersion();
    setOutsideRemovals((n) => n + 1);
    if (pinned.has(uuid)) togglePin(uuid);
    setRoute((current) => (current.view === 'project' && current.uuid === uuid ? { view: 'projects' } : current));
  };
  const openProject = projectOf(route, projects);
  const crumbs = crumbsFor(route, projects, desks, setRoute);
  const hiddenTitle = unseenTitleOf(route, crumbs);
  const headerTools = openProject && (
    <Suspense fallback={null}>
      <views.ProjectHeaderTools
        item={openProject}
        onRemoved={() => {
          setRoute({ view: 'projects' });
          raiseProjectsVersion();
          setOutsideRemovals((n) => n + 1);
        }}
      />
    </Suspense>
  );

  if (session !== 'signed-in') {
    return (
      <>
        <SessionGate
          session={session}
          error={error}
          onSignIn={signIn}
          onCancel={() => setSession('signed-out')}
          onSignUp={signUp}
        />
        <BareTitleStrip />
      </>
    );
  }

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
      <Suspense fallback={null}>
        <views.OverageHost />
      </Suspense>
      <Toaster />
      <UpdaterPrompt />
      <ReportWatcher />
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
        <views.HomeView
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
