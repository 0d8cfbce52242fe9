// The entry module: small on purpose. It asks for the session status at once and loads the
// interface (React and the sign-in screen) as a chunk of its own meanwhile; when the status says
// signed in, the frame's chunks are asked for at once too, beside that chunk.
import './styles.css';
import { requestStatusEarly } from './lib/startupStatus';
import { loadSignedInFrame } from './shell/signedInChunks';

requestStatusEarly().then((status) => status?.signedIn === true && loadSignedInFrame(), () => undefined);
void import('./shell/mountApp').then(({ mountApp }) => mountApp(document.getElementById('root')!));
