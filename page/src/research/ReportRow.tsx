// One report of the research list, with its status, hover tools and (expanded) its compared companies.
import type { ReactNode } from 'react';
import { ChevronRightIcon, Loader2Icon, Trash2Icon } from 'lucide-react';
import type { ComparableReport, ReportItem } from '../lib/researchRecords';
import { Button } from '../lib/ui/button';
import { cn } from '../lib/utils';
import { FocusPopover } from './FocusPopover';
import {
  comparableKey,
  comparableStatusCell,
  hasReportTools,
  isReadableComparable,
  reportStatusCell,
  rowOpens,
  rowTooltip,
} from './panelStatus';
import { RowTools, type DownloadFormat } from './RowTools';
import { StatusLabel } from './StatusLabel';

const HOVER_TOOL = 'opacity-0 group-hover/row:opacity-100 group-focus-within/row:opacity-100 data-[state=open]:opacity-100 focus-visible:opacity-100';

/** Keeps clicks and keys of a row's own controls (and their menus and popovers) from opening the row. */
function Tools({ children }: { children: ReactNode }) {
  return (
    <div className="flex shrink-0 items-center gap-0.5" onClick={(e) => e.stopPropagation()} onKeyDown={(e) => e.stopPropagation()}>
      {children}
    </div>
  );
}

export interface ReportRowProps {
  item: ReportItem;
  highlighted: boolean;
  expanded: boolean;
  comparables: ComparableReport[] | null | undefined;
  loadingComparables: boolean;
  isBusy: (key: string) => boolean;
  onOpen: () => void;
  onReview: () => void;
  onToggle: () => void;
  onRetry: (action: 'retry-summary' | 'retry-index') => void;
  onCopy: () => void;
  onDownload: (format: DownloadFormat) => void;
  onRemove: () => void;
  onOpenComparable: (name: string) => void;
  onCopyComparable: (comparable: ComparableReport) => void;
  onDownloadComparable: (comparable: ComparableReport, format: DownloadFormat) => void;
  onRemoveComparable: (comparable: ComparableReport) => void;
}

export function ReportRow(props: ReportRowProps) {
  const { item, highlighted, expanded, isBusy } = props;
  const opens = rowOpens(item);
  const open = opens === 'report' ? props.onOpen : opens === 'review' ? props.onReview : null;
  const cell = reportStatusCell(item);

  // A press anywhere on the row opens it; the name's button is the row's one focusable handle (its
  // press bubbles to the row), so the tools beside it are not nested inside another control.
  return (
    <li className="m-0 list-none">
      <div
        title={rowTooltip(item)}
        data-status={item.status ?? undefined}
        onClick={open ?? undefined}
        className={cn(
          'group/row flex min-h-9 items-center gap-1.5 rounded-md px-2 py-1 text-sm',
          open && 'hover:bg-accent cursor-pointer has-[[data-slot=report-row-open]:focus-visible]:ring-2 has-[[data-slot=report-row-open]:focus-visible]:ring-ring',
          highlighted && 'bg-accent',
        )}
      >
        {item.hasComparables && (
          <Tools>
            <Button
              variant="ghost"
              size="icon-xs"
              aria-label={expanded ? 'Collapse the comparable set' : 'Show the comparable set'}
              title={expanded ? 'Collapse the comparable set' : 'Show the comparable set'}
              aria-expanded={expanded}
              onClick={props.onToggle}
            >
              <ChevronRightIcon className={cn('transition-transform', expanded && 'rotate-90')} />
            </Button>
          </Tools>
        )}
        {open ? (
          <button
            type="button"
            data-slot="report-row-open"
            aria-current={highlighted || undefined}
            className="min-w-0 flex-1 cursor-pointer truncate text-left outline-none"
          >
            {item.name}
          </button>
        ) : (
          <span className={cn('min-w-0 flex-1 truncate', item.status === 'failed' && 'text-muted-foreground')}>{item.name}</span>
        )}
        <Tools>
          {hasReportTools(item) && (
            <RowTools
              className={HOVER_TOOL}
              copying={isBusy(`copy:${item.cuid}`)}
              downloading={isBusy(`download:${item.cuid}`)}
              onCopy={props.onCopy}
              onDownload={props.onDownload}
            />
          )}
          {!item.hasComparables && (
            <Button variant="ghost" size="icon-xs" className={HOVER_TOOL} title="Remove" aria-label={`Remove ${item.name}`} onClick={props.onRemove}>
              <Trash2Icon />
            </Button>
          )}
          <FocusPopover name={item.name} focus={item.focus} className={HOVER_TOOL} />
          {cell.kind === 'action' ? (
            <Button
              variant="outline"
              size="xs"
              title={cell.tooltip}
              disabled={cell.action !== 'review' && isBusy(`retry:${item.cuid}`)}
              onClick={() => (cell.action === 'review' ? props.onReview() : props.onRetry(cell.action))}
            >
              {cell.action !== 'review' && isBusy(`retry:${item.cuid}`) ? <Loader2Icon className="animate-spin" /> : cell.text}
            </Button>
          ) : (
            <StatusLabel cell={cell} />
          )}
        </Tools>
      </div>
      {expanded && <ComparableRows {...props} />}
    </li>
  );
}

function ComparableRows({ item, comparables, loadingComparables, isBusy, ...props }: ReportRowProps) {
  if (loadingComparables && comparables === undefined)
    return (
      <p className="text-muted-foreground m-0 inline-flex items-center gap-2 py-1 pl-9 text-xs">
        <Loader2Icon className="size-3.5 animate-spin" />
        Loading…
      </p>
    );
  if (!comparables || comparables.length === 0) return <p className="text-muted-foreground m-0 py-1 pl-9 text-xs">Nothing to show yet.</p>;
  return (
    <ul className="m-0 grid gap-0.5 p-0 pl-7">
      {comparables.map((comparable) => {
        const readable = isReadableComparable(comparable);
        const key = comparableKey(item.cuid, comparable.itemIndex);
        return (
          <li key={comparable.itemIndex} className="group/row flex min-h-8 list-none items-center gap-1.5 rounded-md px-2 text-sm">
            <button
              type="button"
              disabled={!readable}
              title={readable ? `Open ${comparable.name}` : comparable.name}
              onClick={() => props.onOpenComparable(comparable.name)}
              className="min-w-0 flex-1 truncate rounded-none border-0 bg-transparent p-0 text-left enabled:cursor-pointer enabled:hover:underline disabled:text-muted-foreground"
            >
              {comparable.name}
            </button>
            <div className="flex shrink-0 items-center gap-0.5">
              {readable && item.indexState === 'indexed' && (
                <RowTools
                  className={HOVER_TOOL}
                  copying={isBusy(`copy:${key}`)}
                  downloading={isBusy(`download:${key}`)}
                  onCopy={() => props.onCopyComparable(comparable)}
                  onDownload={(format) => props.onDownloadComparable(comparable, format)}
                />
              )}
              <Button
                variant="ghost"
                size="icon-xs"
                className={HOVER_TOOL}
                title="Remove"
                aria-label={`Remove ${comparable.name}`}
                onClick={() => props.onRemoveComparable(comparable)}
              >
                <Trash2Icon />
              </Button>
              <StatusLabel cell={comparableStatusCell(comparable)} />
            </div>
          </li>
        );
      })}
    </ul>
  );
}
