// The entry module: small on purpose. It asks for the session status at once and loads the
// interface (React and the frame) as a chunk of its own meanwhile.
import './styles.css';
import { requestStatusEarly } from './lib/startupStatus';

requestStatusEarly();
void import('./shell/mountApp').then(({ mountApp }) => mountApp(document.getElementById('root')!));
