import { useEffect, useState } from 'react';
import { appVersion } from '../lib/plugins';
import type { SessionInfo, UserProfile } from '../lib/types';
import { useLatestLoad } from '../lib/useLatestLoad';

interface SettingsViewProps {
  profile: UserProfile | null;
  sessionInfo: SessionInfo | null;
  busy: boolean;
  onCheckSession: () => void;
}

const orDash = (value: string | null | undefined) => value || '—';

export function accessText(info: Pick<SessionInfo, 'canRead' | 'canWrite'>): string {
  const parts = [info.canRead ? 'read' : null, info.canWrite ? 'write' : null].filter(Boolean);
  return parts.length ? parts.join(' + ') : 'none';
}

/** Which version of the app is running: the line users quote when they ask for help. */
function AboutSection() {
  const [version, setVersion] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const load = useLatestLoad();
  useEffect(() => {
    load.run(appVersion, { onValue: setVersion, onError: setError });
  }, [load]);
  return (
    <section className="panel">
      <h2>About</h2>
      <dl className="kv">
        <dt>Version</dt>
        <dd>{version ? `Tavlo ${version}` : error ? <span className="error">{error}</span> : '…'}</dd>
      </dl>
    </section>
  );
}

export function SettingsView({ profile, sessionInfo, busy, onCheckSession }: SettingsViewProps) {
  return (
    <>
      <h1>Settings</h1>
      <section className="panel">
        <h2>Account</h2>
        <dl className="kv">
          <dt>Name</dt>
          <dd>{orDash(profile?.name)}</dd>
          <dt>Email</dt>
          <dd>{orDash(profile?.email)}</dd>
        </dl>
      </section>
      <section className="panel">
        <h2>Session</h2>
        <p className="dim">Tokens live in the OS keychain and refresh silently. Check the live API scope for this session:</p>
        <div className="row">
          <button type="button" className="primary" disabled={busy} onClick={onCheckSession}>
            Check session (whoami)
          </button>
        </div>
        {sessionInfo && (
          <dl className="kv">
            <dt>Scope</dt>
            <dd>{orDash(sessionInfo.scopeKind)}</dd>
            <dt>Org</dt>
            <dd className="mono">{orDash(sessionInfo.orgUuid)}</dd>
            <dt>Workspace</dt>
            <dd className="mono">{orDash(sessionInfo.workspaceUuid)}</dd>
            <dt>Access</dt>
            <dd>{accessText(sessionInfo)}</dd>
          </dl>
        )}
      </section>
      <AboutSection />
    </>
  );
}
