import { CircleAlertIcon, ClockIcon } from 'lucide-react';
import type { DocumentPhase } from './format';
import { Spinner } from './Spinner';
import type { UploadedDocument } from './types';

const line = 'flex shrink-0 items-center gap-1 text-[11px]';

export function DocumentStatusBadge({ doc, phase }: { doc: UploadedDocument; phase: DocumentPhase }) {
  switch (phase.key) {
    case 'ready':
      return null;
    case 'failed':
      return (
        <span className={`${line} text-destructive`} title={doc.processingError || 'Summarization failed'}>
          <CircleAlertIcon aria-hidden="true" className="size-3" />
          Failed
        </span>
      );
    case 'indexing':
      return (
        <span
          className={`${line} text-muted-foreground`}
          title="The summary is ready to read. Still being added to this project's search index."
        >
          <Spinner className="size-3" />
          Indexing
        </span>
      );
    case 'summarizing':
      return (
        <span className={`${line} text-muted-foreground`} title="Reading the file and writing its summary.">
          <Spinner className="size-3" />
          Summarizing
        </span>
      );
    default:
      return (
        <span className={`${line} text-muted-foreground`} title="Waiting for the summarizer.">
          <ClockIcon aria-hidden="true" className="size-3" />
          Queued
        </span>
      );
  }
}
