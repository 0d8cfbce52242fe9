// The signed-in frame's chunk, asked for the moment the page knows a user is signed in, so that it
// loads side by side with the frame's first calls. It holds the home view, the first screen of every
// start, so no second dynamic import follows it.
import type { ComponentType } from 'react';
import type { FrameProps } from './Frame';

export type FrameView = ComponentType<FrameProps>;

let loading: Promise<FrameView> | null = null;
let loaded: FrameView | null = null;

export function loadSignedInFrame(): Promise<FrameView> {
  loading ??= import('./Frame').then(
    (module) => (loaded = module.default),
    (reason: unknown) => {
      loading = null; // a later sign-in asks again
      throw reason;
    },
  );
  return loading;
}

/** The frame, if its chunk has already loaded: the root then renders it at once. */
export function signedInFrameIfLoaded(): FrameView | null {
  return loaded;
}
