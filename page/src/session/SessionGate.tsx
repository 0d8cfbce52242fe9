import type { SessionState } from '../shell/route';

interface SessionGateProps {
  session: Exclude<SessionState, 'signed-in'>;
  error: string | null;
  onSignIn: () => void;
  onCancel: () => void;
  onSignUp: () => void;
}

/** What the window shows instead of the frame while nobody is signed in. */
export function SessionGate({ session, error, onSignIn, onCancel, onSignUp }: SessionGateProps) {
  if (session === 'loading') {
    return (
      <main className="gate">
        <p className="dim">Checking session…</p>
      </main>
    );
  }
  return (
    <main className="gate">
      <header className="masthead">
        <span className="wordmark">Tavlo</span>
        <span className="tag">Desktop</span>
      </header>
      {session === 'signed-out' ? (
        <section className="panel">
          <h1>Sign in to Tavlo</h1>
          <p className="dim">Sign-in opens in your browser. You'll be sent back here automatically when it completes.</p>
          <div className="row">
            <button type="button" className="primary" onClick={onSignIn}>
              Sign in with browser
            </button>
          </div>
          <p className="dim">
            New to Tavlo?{' '}
            <button type="button" className="gate-link" onClick={onSignUp}>
              Create an account
            </button>
          </p>
        </section>
      ) : (
        <section className="panel">
          <h1>Waiting for your browser…</h1>
          <p className="dim">Finish signing in there, then come back — this window updates itself.</p>
          <div className="row">
            <button type="button" onClick={onCancel}>
              Cancel
            </button>
          </div>
        </section>
      )}
      {error && <p role="alert" className="error">{error}</p>}
    </main>
  );
}
