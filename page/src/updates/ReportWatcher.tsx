import { useEffect } from 'react';
import { dispatchWalletChanged } from '../lib/billingEvents';
import * as nativeApi from '../lib/nativeApi';
import { reportItemsOf } from '../lib/researchRecords';
import { useLatestLoad } from '../lib/useLatestLoad';
import { showReportNotification } from './notifications';
import { activeSet, reportNotice, reportsThatLeft, type ActiveReportEntry } from './reportOutcome';

/** How often the service's list of active reports is read while signed in. */
export const REPORT_POLL_MS = 20_000;

/**
 * Watches the signed-in user's active research reports and, when one leaves the list, tells the user
 * how it ended with an operating-system notification. Renders nothing.
 */
export function ReportWatcher() {
  // Polls overlap when an answer takes longer than the period; one answering after a later poll's
  // answer was applied is stale (it would bring back reports that already left) and is ignored.
  const polls = useLatestLoad();

  useEffect(() => {
    let mounted = true;
    let last = new Map<string, ActiveReportEntry>();
    // Reports whose outcome was told in this mount, so a report is told once. A report that left
    // without an outcome (it waits for the user's choice of comparables) is not marked: it comes back
    // to the list and is told when it really ends.
    const told = new Set<string>();

    const notifyOutcome = async (entry: ActiveReportEntry) => {
      try {
        const answer = await nativeApi.projectReports(entry.projectUuid);
        if (!mounted) return;
        const item = reportItemsOf(answer).find((i) => i.uuid === entry.reportUuid);
        const notice = item && reportNotice(entry, item);
        if (!notice || told.has(entry.reportUuid)) return;
        told.add(entry.reportUuid);
        await showReportNotification(notice.title, notice.body);
      } catch (error) {
        console.error('[reports] completion check failed:', error);
      }
    };

    const poll = () =>
      polls.run(() => nativeApi.reportsActive(), {
        onValue: (answer) => {
          const next = activeSet((answer as { items?: unknown } | null)?.items);
          const left = reportsThatLeft(last, next).filter((entry) => !told.has(entry.reportUuid));
          for (const entry of left) void notifyOutcome(entry);
          if (left.length > 0) dispatchWalletChanged();
          last = next;
        },
        onError: (message) => console.error('[reports] active-report poll failed:', message),
      });

    poll();
    const timer = setInterval(poll, REPORT_POLL_MS);
    return () => {
      mounted = false;
      clearInterval(timer);
      polls.cancel();
    };
  }, [polls]);
  return null;
}
