// The audit tab: the report checked against its research, and the research against its sources.
import { AlertCircleIcon, Loader2Icon } from 'lucide-react';
import { useRendered } from './readerParts';
import type { AuditRecord } from './readerState';

export function AuditView({ audit, status }: { audit: AuditRecord | null; status: string | null | undefined }) {
  const document = useRendered(audit?.document) ?? '';
  const research = useRendered(audit?.research);

  if (!audit) {
    if (status === 'failed')
      return (
        <p className="text-muted-foreground m-0 inline-flex items-center gap-2 text-sm">
          <AlertCircleIcon className="size-4" />
          The audit did not complete. The report above is unaffected.
        </p>
      );
    if (status === 'running')
      return (
        <p className="text-muted-foreground m-0 inline-flex items-center gap-2 text-sm">
          <Loader2Icon className="size-4 animate-spin" />
          Checking now.
        </p>
      );
    return <p className="text-muted-foreground m-0 text-sm">The audit runs after the report and has not finished yet.</p>;
  }
  return (
    <div className="grid gap-6">
      {audit.model && (
        <p className="text-muted-foreground m-0 text-sm">
          Checked independently by {audit.model}. Neither model wrote the report.
        </p>
      )}
      <section className="grid gap-2">
        <h3 className="m-0 text-sm font-semibold">The report against its research</h3>
        <div className="md text-sm" dangerouslySetInnerHTML={{ __html: document }} />
      </section>
      <section className="grid gap-2">
        <h3 className="m-0 text-sm font-semibold">The research against its cited sources</h3>
        {research !== null ? (
          <div className="md text-sm" dangerouslySetInnerHTML={{ __html: research }} />
        ) : (
          <p className="text-muted-foreground m-0 text-sm">
            This run captured no source excerpts, so the research could not be checked against them.
          </p>
        )}
      </section>
    </div>
  );
}
