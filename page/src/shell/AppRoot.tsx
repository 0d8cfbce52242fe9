import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { errorText } from '../lib/bridge';
import * as nativeApi from '../lib/nativeApi';
import type { AuthStatus, BriefsPage, Project, ProjectsPage, SessionInfo, UserProfile } from '../lib/types';
import { arrivedAnswer, dropStartupCalls, takeStartupCall } from '../lib/startupCalls';
import { useLatestLoad } from '../lib/useLatestLoad';
import { SessionGate } from '../session/SessionGate';
import { desksFromBriefs } from '../lib/briefDesks';
import { getPinnedProjects, savePinnedProjects, togglePinned } from './pinnedProjects';
import { BareTitleStrip } from './dragRegion';
import { HOME, type Desk, type Route, type SessionState } from './route';
import { loadSignedInFrame, rememberSignedIn, signedInFrameIfLoaded, type FrameView } from './signedInChunks';

/**
 * The page root: holds every piece of state more than one view needs and hands
 * it down. Shows the sign-in screen until the session is established.
 */
export function AppRoot() {
  // What the start-up calls answered while this chunk loaded is shown by the first render: with the
  // frame's chunk there too, that render is the frame with its rail, not "Checking session…" followed
  // by a render for each answer.
  const [session, setSession] = useState<SessionState>(() => sessionOf(arrivedAnswer('status')));
  const [route, setRoute] = useState<Route>(HOME);
  // The projects and the desks follow their answers, so the start-up answer that the first render
  // showed, taken again by the load, renders nothing new.
  const [projectsPage, setProjectsPage] = useState<ProjectsPage | null>(() => arrivedAnswer('projects') ?? null);
  const projects = useMemo(() => (projectsPage === null ? null : projectsOf(projectsPage)), [projectsPage]);
  const [projectsError, setProjectsError] = useState<string | null>(null);
  const [pinned, setPinned] = useState<ReadonlySet<string>>(getPinnedProjects);
  const [briefs, setBriefs] = useState<BriefsPage | null>(() => arrivedAnswer('desks') ?? null);
  const desks = useMemo<Desk[]>(() => desksFromBriefs(briefs), [briefs]);
  const [desksError, setDesksError] = useState<string | null>(null);
  // Raised after a project is created or removed, so the rail's list loads again.
  const [projectsVersion, setProjectsVersion] = useState(0);
  // Raised when a project is removed outside the projects view (rail, header tools), whose own list
  // would otherwise go on showing it.
  const [outsideRemovals, setOutsideRemovals] = useState(0);
  const [profile, setProfile] = useState<UserProfile | null>(() => arrivedAnswer('profile') ?? null);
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
    rememberSignedIn(signedIn);
    if (signedIn) return;
    dropStartupCalls();
    setSessionInfo(null);
    setProfile(null);
    setRoute(HOME);
    setProjectsPage(null);
    setProjectsError(null);
    setBriefs(null);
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

    statusLoad.run(() => takeStartupCall('status', nativeApi.authStatus), {
      onValue: applyStatus,
      onError: (message) => {
        setSession('signed-out');
        setError(message);
      },
    });
    keep(
      nativeApi.listenAuthChanged((status) => {
        statusLoad.cancel(); // a start-up answer arriving now would be older than this event
        dropStartupCalls();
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

  // The frame is rendered once its chunk is there, not through Suspense: React holds back the content
  // of a boundary that has just shown its fallback for up to 300 ms, and the first frame with it.
  const [Frame, setFrame] = useState<FrameView | null>(signedInFrameIfLoaded);
  const [frameError, setFrameError] = useState<string | null>(null);
  useEffect(() => {
    if (!signedIn || Frame) return;
    let current = true;
    loadSignedInFrame().then(
      (view) => current && setFrame(() => view),
      (reason: unknown) => current && setFrameError(errorText(reason)),
    );
    return () => {
      current = false;
    };
  }, [signedIn, Frame]);

  useEffect(() => {
    if (!signedIn) return;
    projectsLoad.run(() => takeStartupCall('projects', () => nativeApi.projectsList(100)), {
      onValue: (answer) => {
        setProjectsPage(answer ?? {});
        setProjectsError(null);
      },
      onError: (message) => {
        setProjectsPage((previous) => previous ?? {});
        setProjectsError(message);
      },
    });
    return projectsLoad.cancel;
  }, [signedIn, projectsVersion, projectsLoad]);

  useEffect(() => {
    if (!signedIn) return;
    desksLoad.run(() => takeStartupCall('desks', () => nativeApi.briefsList(50)), {
      onValue: (answer) => {
        setBriefs(answer);
        setDesksError(null);
      },
      onError: (message) => {
        setBriefs(null);
        setDesksError(message);
      },
    });
    return desksLoad.cancel;
  }, [signedIn, desksLoad]);

  useEffect(() => {
    if (!signedIn) return;
    profileLoad.run(() => takeStartupCall('profile', nativeApi.userProfile), {
      onValue: (answer) => setProfile(answer ?? null),
    });
    return profileLoad.cancel;
  }, [signedIn, profileLoad]);

  useEffect(() => {
    if (!signedIn) whoamiLoad.cancel();
  }, [signedIn, whoamiLoad]);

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

  const raiseProjectsVersion = useCallback(() => setProjectsVersion((version) => version + 1), []);
  const projectRemoved = (uuid: string) => {
    raiseProjectsVersion();
    setOutsideRemovals((n) => n + 1);
    if (pinned.has(uuid)) togglePin(uuid);
    setRoute((current) => (current.view === 'project' && current.uuid === uuid ? { view: 'projects' } : current));
  };
  const openProjectRemoved = useCallback(() => {
    setRoute({ view: 'projects' });
    raiseProjectsVersion();
    setOutsideRemovals((n) => n + 1);
  }, []);
  const noticeShown = useCallback(() => setSessionNotice(null), []);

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

  if (!Frame)
    return (
      <>
        <BareTitleStrip />
        {frameError && <p role="alert" className="error">{`The window could not be drawn: ${frameError}`}</p>}
      </>
    );
  return (
    <Frame
      route={route}
      setRoute={setRoute}
      projects={projects}
      projectsError={projectsError}
      desks={desks}
      desksError={desksError}
      pinned={pinned}
      togglePin={togglePin}
      raiseProjectsVersion={raiseProjectsVersion}
      outsideRemovals={outsideRemovals}
      projectRemoved={projectRemoved}
      openProjectRemoved={openProjectRemoved}
      profile={profile}
      sessionInfo={sessionInfo}
      busy={busy}
      checkSession={checkSession}
      error={error}
      help={help}
      signOut={signOut}
      sessionNotice={sessionNotice}
      noticeShown={noticeShown}
    />
  );
}

function sessionOf(arrived: AuthStatus | undefined): SessionState {
  if (arrived === undefined) return 'loading';
  return arrived?.signedIn === true ? 'signed-in' : 'signed-out';
}

function projectsOf(answer: ProjectsPage | null | undefined): Project[] {
  return Array.isArray(answer?.items) ? answer.items : [];
}
