// The calls a start waits on are made as early as the page can make them: the session status the
// moment the entry module runs, and the signed-in frame's first loads the moment that status says
// signed in, or at once beside it when the last session was signed in. Their answers then arrive
// while the interface's and the frame's code still load, and the root's first render can show them
// instead of asking after it.
import * as nativeApi from './nativeApi';
import type { AuthStatus, BriefsPage, ProjectsPage, UserProfile } from './types';

interface StartupAnswers {
  status: AuthStatus;
  projects: ProjectsPage;
  desks: BriefsPage;
  profile: UserProfile;
}
type StartupCall = keyof StartupAnswers;

interface EarlyCall<T> {
  pending: Promise<T>;
  arrived?: { value: T };
}

let early: { [K in StartupCall]?: EarlyCall<StartupAnswers[K]> } = {};

function makeEarly<K extends StartupCall>(name: K, call: () => Promise<StartupAnswers[K]>): Promise<StartupAnswers[K]> {
  const entry: EarlyCall<StartupAnswers[K]> = { pending: call() };
  (early as Record<K, EarlyCall<StartupAnswers[K]>>)[name] = entry;
  entry.pending.then(
    (value) => (entry.arrived = { value }),
    () => {}, // the load that takes the call reports its failure
  );
  return entry.pending;
}

function startFrameLoads(): void {
  makeEarly('projects', () => nativeApi.projectsList(100));
  makeEarly('desks', () => nativeApi.briefsList(50));
  makeEarly('profile', nativeApi.userProfile);
}

/**
 * Asks for the status, and for the frame's first loads once the status says signed in, or at once
 * when `signedInBefore` (the last session was signed in): each call reads the stored sign-in itself,
 * so none depends on the status answering first. A session shown signed out drops them unseen: the
 * root drops every start-up call then, and again before a sign-in's loads.
 */
export function startStartupCalls(signedInBefore = false): Promise<AuthStatus> {
  const status = makeEarly('status', nativeApi.authStatus);
  if (signedInBefore) startFrameLoads();
  status.then(
    (answer) => {
      // Only for the start the status belongs to: not once the root has taken or dropped it.
      if (signedInBefore || answer?.signedIn !== true || early.status?.pending !== status) return;
      startFrameLoads();
    },
    () => undefined,
  );
  return status;
}

/** A start-up call's answer if it has arrived and no load has taken the call yet. */
export function arrivedAnswer<K extends StartupCall>(name: K): StartupAnswers[K] | undefined {
  return early[name]?.arrived?.value as StartupAnswers[K] | undefined;
}

/** The start-up call, once: the first load of each takes it; any other asks the native side. */
export function takeStartupCall<K extends StartupCall>(name: K, call: () => Promise<StartupAnswers[K]>): Promise<StartupAnswers[K]> {
  const entry = early[name] as EarlyCall<StartupAnswers[K]> | undefined;
  delete early[name];
  return entry ? entry.pending : call();
}

/** Forgets every start-up call: after a session change their answers belong to another session. */
export function dropStartupCalls(): void {
  early = {};
}
