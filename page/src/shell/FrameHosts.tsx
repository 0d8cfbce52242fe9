// The signed-in frame's hosts that show nothing at start: toasts, the update prompt, the watcher of
// active reports and the overage checkout. A chunk of its own, which the frame mounts once it is
// painted, so that none of their code or start-up work (the update check, the first report poll,
// the wallet read) comes before the frame's first paint.
import { useEffect } from 'react';
import { OverageHost } from '../billing/OverageHost';
import { Toaster, toast } from '../lib/ui/sonner';
import { ReportWatcher } from '../updates/ReportWatcher';
import { UpdaterPrompt } from '../updates/UpdaterPrompt';

export interface FrameHostsProps {
  /** A notice about the session that waited for the toast host. */
  sessionNotice: string | null;
  noticeShown: () => void;
}

export default function FrameHosts({ sessionNotice, noticeShown }: FrameHostsProps) {
  useEffect(() => {
    if (!sessionNotice) return;
    toast.warning(sessionNotice, { duration: 20000 });
    noticeShown();
  }, [sessionNotice, noticeShown]);

  return (
    <>
      {/* Mounted with the frame (not the rail) so a shortfall is heard while the sidebar is collapsed. */}
      <OverageHost />
      <Toaster />
      <UpdaterPrompt />
      <ReportWatcher />
    </>
  );
}
