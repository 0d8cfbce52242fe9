// One whole report in the workspace's left pane: the cached copy at once, then the service's answer,
// polled while the report runs or its audit is checked; Summary, Research and Audit tabs.
import { useRef, useState } from 'react';
import { AlertCircleIcon, InfoIcon, Loader2Icon } from 'lucide-react';
import type { ReportReaderSlotProps } from '../lib/researchViews';
import { Alert, AlertDescription } from '../lib/ui/alert';
import { Tabs, TabsContent } from '../lib/ui/tabs';
import { AuditView } from './AuditView';
import { CitedMarkdown } from './CitedMarkdown';
import { ComparedCompanies } from './ComparedCompanies';
import { EntityRecord } from './EntityRecord';
import { ReaderBody, ReaderError, ReaderHeader, Muted, useRendered, type ReaderTab } from './readerParts';
import { auditInProgress, auditToShow, datafeedLabelOf, reportInProgress } from './readerState';
import { useCachedReport, useReportPoll } from './useCachedReport';

const REPORT_POLL_MS = 6_000;
const AUDIT_POLL_MS = 8_000;

export function ReportReader({ projectUuid, reportUuid, onBack, onOpenComparable }: ReportReaderSlotProps) {
  const cachedReport = useCachedReport(projectUuid, reportUuid, true);
  const { report, error } = cachedReport;
  const [tab, setTab] = useState<ReaderTab>('summary');
  const entityRef = useRef<HTMLDivElement>(null);
  useReportPoll(reportInProgress(report?.status), REPORT_POLL_MS, projectUuid, reportUuid, cachedReport, false);
  useReportPoll(auditInProgress(report?.auditStatus), AUDIT_POLL_MS, projectUuid, reportUuid, cachedReport, false);

  const summary = useRendered(report?.markdown);
  const research = useRendered(report?.research);
  const audit = auditToShow(report?.audit);
  const datafeedLabel = datafeedLabelOf(report?.entityFacts);
  const comparables = Array.isArray(report?.comparables) ? report.comparables : [];
  const notable = report ? { source: 'report' as const, label: report.name, projectUuid } : null;
  const readable = !error && !!report && report.status !== 'awaiting_selection' && report.status !== 'failed';

  let body;
  if (error) body = <ReaderError error={error} showText backLabel="Back to chat" onBack={onBack} />;
  else if (!report)
    body = (
      <p className="text-muted-foreground m-0 inline-flex items-center gap-2 p-6 text-sm">
        <Loader2Icon className="size-4 animate-spin" />
        Loading…
      </p>
    );
  else if (report.status === 'awaiting_selection')
    body = (
      <ReaderBody>
        <Alert variant="info">
          <InfoIcon />
          <AlertDescription>
            <strong>Waiting on your selection.</strong>
            This run is paused until the comparable set is confirmed — look for it in the Research list.
          </AlertDescription>
        </Alert>
      </ReaderBody>
    );
  else if (report.status === 'failed')
    body = (
      <ReaderBody>
        <div role="alert" className="border-destructive/40 bg-destructive/10 text-destructive grid gap-1 rounded-lg border px-4 py-3 text-sm wrap-anywhere">
          <span className="inline-flex items-center gap-2 font-medium">
            <AlertCircleIcon className="size-4" />
            This run did not finish.
          </span>
          {report.failureReason && <span>{report.failureReason}</span>}
        </div>
      </ReaderBody>
    );
  else
    body = (
      <ReaderBody>
        <TabsContent value="summary">
          {summary ? (
            <CitedMarkdown html={summary} datafeedLabel={datafeedLabel} onOpenDatafeed={() => setTab('research')} notable={notable} />
          ) : (
            <Muted>
              {comparables.length
                ? 'Each company below is being researched. The comprehensive report appears here once every comparison is in.'
                : 'The article is still being written.'}
            </Muted>
          )}
          {comparables.length > 0 && <ComparedCompanies comparables={comparables} onOpen={onOpenComparable} />}
        </TabsContent>
        <TabsContent value="research">
          {report.entityFacts && <EntityRecord ref={entityRef} facts={report.entityFacts} />}
          {research ? (
            <CitedMarkdown
              html={research}
              datafeedLabel={datafeedLabel}
              onOpenDatafeed={() => entityRef.current?.scrollIntoView({ block: 'start' })}
              notable={notable}
            />
          ) : (
            <Muted>No research document was recorded for this run.</Muted>
          )}
        </TabsContent>
        <TabsContent value="audit">
          <AuditView audit={audit} status={report.auditStatus} />
        </TabsContent>
      </ReaderBody>
    );

  return (
    <Tabs value={tab} onValueChange={(value) => setTab(value as ReaderTab)} className="flex h-full min-h-0 flex-col gap-0">
      <ReaderHeader backLabel="Back to chat" onBack={onBack} title={report?.name ?? '…'} tabs={readable} />
      {body}
    </Tabs>
  );
}
