// A report for a reader: the cached copy at once, then the service's answer (stored when final), and
// polls that show later answers while the report is still moving. Answers for a report the reader
// has left are dropped; the load and both polls share one guard, so an older answer never replaces
// a newer one.
import { useEffect, useState } from 'react';
import { projectReport } from '../lib/nativeApi';
import type { Report } from '../lib/researchRecords';
import { useLatestLoad, type LatestLoad } from '../lib/useLatestLoad';
import { asReport, NO_REPORT } from './answers';
import { isNotFoundError } from './readerState';
import { cacheReport, dropCachedReport, readCachedReport } from './reportCache';

export interface CachedReport {
  report: Report | null;
  error: string | null;
  showAnswer: (report: Report, cache: boolean) => void;
  loads: LatestLoad;
}

/**
 * Loads again whenever the project, the report or `reloadKey` changes. A failure shows only when no
 * cached copy is shown, except that with `dropWhenGone` a report the service no longer has loses its
 * cached copy and shows the failure.
 */
export function useCachedReport(projectUuid: string, reportUuid: string, dropWhenGone: boolean, reloadKey?: string): CachedReport {
  const [report, setReport] = useState<Report | null>(null);
  const [error, setError] = useState<string | null>(null);
  const loads = useLatestLoad();

  useEffect(() => {
    loads.cancel();
    const cached = readCachedReport(reportUuid);
    setReport(cached);
    setError(null);
    loads.run(() => projectReport(projectUuid, reportUuid), {
      onValue: (value) => {
        const answer = asReport(value);
        if (!answer) return void (cached || setError(NO_REPORT));
        setReport(answer);
        cacheReport(answer);
      },
      onError: (text) => {
        if (dropWhenGone && isNotFoundError(text)) {
          dropCachedReport(reportUuid);
          setReport(null);
          setError(text);
        } else if (!cached) {
          setError(text);
        }
      },
    });
  }, [projectUuid, reportUuid, reloadKey, dropWhenGone, loads]);

  const showAnswer = (answer: Report, cache: boolean) => {
    setReport(answer);
    if (cache) cacheReport(answer);
  };
  return { report, error, showAnswer, loads };
}

/**
 * Asks for the report every `everyMs` while `active`; failures are silent, the next tick tries again.
 * A tick while an ask is still out (this poll's, the other one's or the load's) waits for its answer.
 */
export function useReportPoll(
  active: boolean,
  everyMs: number,
  projectUuid: string,
  reportUuid: string,
  { loads, showAnswer }: CachedReport,
  cacheAnswers: boolean,
): void {
  useEffect(() => {
    if (!active) return;
    const timer = setInterval(() => {
      if (loads.busy()) return;
      loads.run(() => projectReport(projectUuid, reportUuid), {
        onValue: (value) => {
          const answer = asReport(value);
          if (answer) showAnswer(answer, cacheAnswers);
        },
      });
    }, everyMs);
    return () => clearInterval(timer);
    // showAnswer only sets state; a new one each render must not restart the timer
  }, [active, everyMs, projectUuid, reportUuid, loads, cacheAnswers]);
}
