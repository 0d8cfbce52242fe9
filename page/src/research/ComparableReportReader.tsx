// One company of a comparison report: the parent report (cached copy first), polled while the
// comparison runs or this company's audit is checked.
import { useState } from 'react';
import { AlertCircleIcon } from 'lucide-react';
import type { ComparableReportReaderSlotProps } from '../lib/researchViews';
import { Tabs, TabsContent } from '../lib/ui/tabs';
import { AuditView } from './AuditView';
import { CitedMarkdown } from './CitedMarkdown';
import { ReaderBody, ReaderError, ReaderHeader, Muted, useRendered, type ReaderTab } from './readerParts';
import { auditInProgress, auditToShow, findCompany, reportInProgress } from './readerState';
import { useCachedReport, useReportPoll } from './useCachedReport';

const COMPARABLE_POLL_MS = 6_000;

export function ComparableReportReader({ projectUuid, reportUuid, companyName, onBack }: ComparableReportReaderSlotProps) {
  const cachedReport = useCachedReport(projectUuid, reportUuid, false, companyName);
  const { report, error } = cachedReport;
  const [tab, setTab] = useState<ReaderTab>('summary');
  // Every load, another company's or another report's, starts on the summary.
  const loadKey = `${projectUuid}\n${reportUuid}\n${companyName}`;
  const [shownKey, setShownKey] = useState(loadKey);
  if (shownKey !== loadKey) {
    setShownKey(loadKey);
    setTab('summary');
  }
  const company = findCompany(report, companyName);
  const polling = reportInProgress(report?.status) || auditInProgress(company?.auditStatus);
  useReportPoll(polling, COMPARABLE_POLL_MS, projectUuid, reportUuid, cachedReport, true);

  const summary = useRendered(company?.summary);
  const research = useRendered(company?.research);
  const notable = { source: 'report' as const, label: companyName, projectUuid };
  const backLabel = report?.name ?? 'Back';
  const showsTabs = !error && !!company && company.status !== 'failed';

  let body;
  if (error) body = <ReaderError error={error} showText={false} backLabel="Back" onBack={onBack} />;
  else if (!report) body = <p className="text-muted-foreground m-0 p-6 text-sm">Loading…</p>;
  else if (!company && report.status !== 'running')
    body = (
      <ReaderBody>
        <Muted>{companyName} is not part of this comparison.</Muted>
      </ReaderBody>
    );
  else if (company?.status === 'failed')
    body = (
      <ReaderBody>
        <div role="alert" className="border-destructive/40 bg-destructive/10 text-destructive flex items-center gap-2 rounded-lg border px-4 py-3 text-sm">
          <AlertCircleIcon className="size-4 shrink-0" />
          Research on {companyName} did not complete. The comprehensive report does not include it.
        </div>
      </ReaderBody>
    );
  else
    body = (
      <ReaderBody>
        <TabsContent value="summary">
          {summary ? <CitedMarkdown html={summary} notable={notable} /> : <Muted>Still being written.</Muted>}
        </TabsContent>
        <TabsContent value="research">
          {research ? <CitedMarkdown html={research} notable={notable} /> : <Muted>Still being researched.</Muted>}
        </TabsContent>
        <TabsContent value="audit">
          <AuditView audit={auditToShow(company?.audit, true)} status={company?.auditStatus ?? 'pending'} />
        </TabsContent>
      </ReaderBody>
    );

  return (
    <Tabs value={tab} onValueChange={(value) => setTab(value as ReaderTab)} className="flex h-full min-h-0 flex-col gap-0">
      <ReaderHeader backLabel={backLabel} onBack={onBack} title={companyName} tabs={showsTabs} />
      {body}
    </Tabs>
  );
}
