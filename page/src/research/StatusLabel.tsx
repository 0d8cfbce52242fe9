// The spinner or failure mark of a report or company status (the list's buttons are drawn by the list).
import { AlertCircleIcon, Loader2Icon } from 'lucide-react';
import type { StatusCell } from './panelStatus';

export function StatusLabel({ cell }: { cell: StatusCell }) {
  if (cell.kind === 'spinner')
    return (
      <span className="text-muted-foreground inline-flex shrink-0 items-center gap-1.5 text-xs" title={cell.tooltip}>
        <Loader2Icon className="size-3.5 animate-spin" />
        {cell.text}
      </span>
    );
  if (cell.kind === 'failed')
    return (
      <span className="text-destructive inline-flex shrink-0 items-center gap-1.5 text-xs">
        <AlertCircleIcon className="size-3.5" />
        {cell.text}
      </span>
    );
  return null;
}
