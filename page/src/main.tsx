// The entry module: small on purpose. It asks for the session status at once and loads the
// interface (React and the sign-in screen) as a chunk of its own meanwhile; when the status says
// signed in, the frame's chunk and its first loads are asked for at once too, beside that chunk. A
// user signed in at the last start most likely still is: the frame's chunk and its first loads are
// then asked for at once, beside the status.
import './styles.css';
import { startStartupCalls } from './lib/startupCalls';
import { loadSignedInFrame, wasSignedIn } from './shell/signedInChunks';

const signedInBefore = wasSignedIn();
if (signedInBefore) loadSignedInFrame().catch(() => undefined);
startStartupCalls(signedInBefore).then(
  (status) => {
    // A failure shows once the interface asks for the frame itself.
    if (status?.signedIn === true) loadSignedInFrame().catch(() => undefined);
  },
  () => undefined,
);
void import('./shell/mountApp').then(({ mountApp }) => mountApp(document.getElementById('root')!));
