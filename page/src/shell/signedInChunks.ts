// The signed-in frame's chunk, asked for the moment the page knows a user is signed in, so that it
// loads side by side with the frame's first calls. It holds the home view, the first screen of every
// start, so no second dynamic import follows it. The locale data the frame's first rendering needs is
// read meanwhile, off the main thread.
import type { ComponentType } from 'react';
import { loadOnce } from '../lib/loadOnce';
import { warmLocaleData } from '../lib/localeWarmUp';
import type { FrameProps } from './Frame';

export type FrameView = ComponentType<FrameProps>;

// Whether the last session the page knew of was signed in. The entry reads it to ask for the frame's
// chunk beside the interface's, before the status answers, instead of after. Only a guess about the
// first screen, never trusted for anything else: a wrong one costs one chunk parsed for nothing.
const SIGNED_IN_HINT = 'tavlo.signedInAtStart';

export function rememberSignedIn(signedIn: boolean): void {
  try {
    if (signedIn) localStorage.setItem(SIGNED_IN_HINT, '1');
    else localStorage.removeItem(SIGNED_IN_HINT);
  } catch {
    // no storage: every start waits for the status, as before
  }
}

export function wasSignedIn(): boolean {
  try {
    return localStorage.getItem(SIGNED_IN_HINT) === '1';
  } catch {
    return false;
  }
}

let loaded: FrameView | null = null;
// A failed load is asked for again by a later sign-in.
const loadFrameChunk = loadOnce(() => import('./Frame').then((module) => (loaded = module.default)));

export function loadSignedInFrame(): Promise<FrameView> {
  warmLocaleData();
  return loadFrameChunk();
}

/** The frame, if its chunk has already loaded: the root then renders it at once. */
export function signedInFrameIfLoaded(): FrameView | null {
  return loaded;
}
