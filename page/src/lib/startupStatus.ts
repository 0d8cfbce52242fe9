// The session status is asked for the moment the entry module runs, while the interface's code is
// still loading, so the native side's answer (a keyring read) overlaps with it instead of following it.
import { authStatus } from './nativeApi';
import type { AuthStatus } from './types';

let early: Promise<AuthStatus> | null = null;
let arrived: AuthStatus | undefined;

export function requestStatusEarly(): Promise<AuthStatus> {
  const pending = authStatus();
  early = pending;
  pending.then(
    (status) => {
      if (early === pending) arrived = status;
    },
    () => {}, // the first status load reports the failure
  );
  return pending;
}

/** The start-up status if it has already arrived and no one has taken it yet, so the interface's
 * first render can show the right screen instead of "Checking session…". */
export function arrivedStartupStatus(): AuthStatus | undefined {
  return arrived;
}

/** The status asked for at start-up, once; every later ask goes to the native side again. */
export function firstAuthStatus(): Promise<AuthStatus> {
  const pending = early ?? authStatus();
  early = null;
  arrived = undefined;
  return pending;
}
