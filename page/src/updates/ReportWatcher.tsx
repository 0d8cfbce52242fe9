import { useEffect } from 'react';
import { dispatchWalletChanged } from '../lib/billingEvents';
import * as nativeApi from '../lib/nativeApi';
import { reportItemsOf } from '../lib/researchRecords';
import { showReportNotification } from './notifications';
import { activeSet, reportNotice, reportsThatLeft, type ActiveReportEntry } from './reportOutcome';

/** How often the service's list of active reports is read while signed in. */
export const REPORT_POLL_MS = 20_000;

/**
 * Watches the signed-in user's active research reports and, when one leaves the list, tells the user
 * how it ended with an operating-system notification. Renders nothing.
 */
export function ReportWatcher() {
  useEffect(() => {
    let mounted = true;
    let last = new Map<string, ActiveReportEntry>();
    // Polls overlap when an answer takes longer than the period: a report's outcome is told at most
    // once per mount, whichever poll sees it leave first.
    const told = new Set<string>();

    const notifyOutcome = async (entry: ActiveReportEntry) => {
      try {
        const answer = await nativeApi.projectReports(entry.projectUuid);
        if (!mounted) return;
        const item = reportItemsOf(answer).find((i) => i.uuid === entry.reportUuid);
        const notice = item && reportNotice(entry, item);
        if (notice) await showReportNotification(notice.title, notice.body);
      } catch (error) {
        console.error('[reports] completion check failed:', error);
      }
    };

    const poll = async () => {
      let items: unknown;
      try {
        items = ((await nativeApi.reportsActive()) as { items?: unknown } | null)?.items;
      } catch (error) {
        console.error('[reports] active-report poll failed:', error);
        return;
      }
      if (!mounted) return;
      const next = activeSet(items);
      const left = reportsThatLeft(last, next).filter((entry) => !told.has(entry.reportUuid));
      for (const entry of left) {
        told.add(entry.reportUuid);
        void notifyOutcome(entry);
      }
      if (left.length > 0) dispatchWalletChanged();
      last = next;
    };

    void poll();
    const timer = setInterval(() => void poll(), REPORT_POLL_MS);
    return () => {
      mounted = false;
      clearInterval(timer);
    };
  }, []);
  return null;
}
