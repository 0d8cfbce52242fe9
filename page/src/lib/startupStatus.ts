// The session status is asked for the moment the entry module runs, while the interface's code is
// still loading, so the native side's answer (a keyring read) overlaps with it instead of following it.
import { authStatus } from './nativeApi';
import type { AuthStatus } from './types';

let early: Promise<AuthStatus> | null = null;

export function requestStatusEarly(): Promise<AuthStatus> {
  early = authStatus();
  early.catch(() => {}); // the first status load reports the failure
  return early;
}

/** The status asked for at start-up, once; every later ask goes to the native side again. */
export function firstAuthStatus(): Promise<AuthStatus> {
  const pending = early ?? authStatus();
  early = null;
  return pending;
}
