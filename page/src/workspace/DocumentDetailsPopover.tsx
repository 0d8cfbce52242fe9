import { CheckIcon, CircleAlertIcon, InfoIcon } from 'lucide-react';
import { Button } from '../lib/ui/button';
import { Popover, PopoverContent, PopoverTrigger } from '../lib/ui/popover';
import { cn } from '../lib/utils';
import {
  documentDetailsLine,
  documentShownName,
  formatDocumentDate,
  formatFileSize,
  mimeTypeLabel,
  type DocumentPhase,
} from './format';
import { Spinner } from './Spinner';
import type { UploadedDocument } from './types';

function Row({ label, value }: { label: string; value: string }) {
  return (
    <>
      <dt className="text-muted-foreground">{label}</dt>
      <dd className="m-0 truncate" title={value}>
        {value}
      </dd>
    </>
  );
}

export function DocumentDetailsPopover({ doc, phase }: { doc: UploadedDocument; phase: DocumentPhase }) {
  const size = formatFileSize(doc.fileSize);
  const icon =
    phase.key === 'ready' ? (
      <CheckIcon aria-hidden="true" className="text-primary size-3.5 shrink-0" />
    ) : phase.key === 'failed' ? (
      <CircleAlertIcon aria-hidden="true" className="size-3.5 shrink-0" />
    ) : (
      <Spinner className="size-3.5" />
    );
  return (
    <Popover>
      <PopoverTrigger asChild>
        <Button variant="ghost" size="icon-xs" aria-label={`Details for ${doc.name}`} title="Details">
          <InfoIcon aria-hidden="true" />
        </Button>
      </PopoverTrigger>
      <PopoverContent align="end" className="flex w-72 flex-col gap-3 p-3 text-xs" onClick={(e) => e.stopPropagation()}>
        <div className="truncate text-sm font-medium" title={doc.name}>
          {documentShownName(doc)}
        </div>
        <div className={cn('flex items-start gap-2', phase.key === 'failed' && 'text-destructive')}>
          {icon}
          <span>{documentDetailsLine(doc, phase)}</span>
        </div>
        <dl className="m-0 grid grid-cols-[auto_1fr] gap-x-3 gap-y-1">
          <Row label="Uploaded" value={formatDocumentDate(doc.createdAt)} />
          <Row label="By" value={doc.uploadedBy || 'Unknown'} />
          {size && <Row label="Size" value={size} />}
          {doc.mimeType && <Row label="Type" value={mimeTypeLabel(doc.mimeType)} />}
        </dl>
      </PopoverContent>
    </Popover>
  );
}
