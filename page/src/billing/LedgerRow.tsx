import { ExternalLinkIcon, Loader2Icon } from 'lucide-react';
import { Badge } from '../lib/ui/badge';
import { Button } from '../lib/ui/button';
import { cn } from '../lib/utils';
import { agentsDelta, ledgerAction, ledgerAmountCents, ledgerSubtitle, ledgerTitle, ledgerTypeLabel } from './ledger';
import { formatCents } from './money';
import type { LedgerEntry } from './types';

export interface LedgerRowProps {
  entry: LedgerEntry;
  receiptBusy: boolean;
  onReceipt: () => void;
  onOpenProject: (uuid: string) => void;
}

function when(createdAt: string): { date: string; time: string } {
  const at = new Date(createdAt);
  if (Number.isNaN(at.getTime())) return { date: createdAt, time: '' };
  return {
    date: at.toLocaleDateString(undefined, { month: 'short', day: 'numeric', year: 'numeric' }),
    time: at.toLocaleTimeString(undefined, { hour: 'numeric', minute: '2-digit' }),
  };
}

/** One row of the activity table. */
export function LedgerRow({ entry, receiptBusy, onReceipt, onOpenProject }: LedgerRowProps) {
  const { date, time } = when(entry.createdAt);
  const title = ledgerTitle(entry);
  const subtitle = ledgerSubtitle(entry);
  const amount = ledgerAmountCents(entry);
  const action = ledgerAction(entry);
  const project = entry.project;
  const projectName = project?.name || 'Untitled project';

  return (
    <tr className="border-t align-top" data-slot="ledger-row">
      <td className="py-2.5 pr-3">
        <div className="text-sm">{date}</div>
        <div className="text-xs text-muted-foreground">{time}</div>
      </td>
      <td className="min-w-0 py-2.5 pr-3">
        <div className="flex min-w-0 items-center gap-2">
          <span className="truncate text-sm font-medium" title={title}>
            {title}
          </span>
          <Badge variant="outline" className="font-normal text-muted-foreground">
            {ledgerTypeLabel(entry.type)}
          </Badge>
        </div>
        {subtitle && <div className="truncate text-xs text-muted-foreground">{subtitle}</div>}
        {project && (
          <Button
            variant="link"
            size="xs"
            className="h-auto max-w-full justify-start truncate px-0 py-0 text-xs"
            title={`Open ${projectName}`}
            onClick={() => onOpenProject(project.uuid)}
          >
            {projectName}
          </Button>
        )}
      </td>
      <td
        className={cn(
          'py-2.5 pr-3 text-right text-sm tabular-nums',
          !entry.deltaAgents && 'text-muted-foreground',
          entry.deltaAgents > 0 && 'font-medium text-emerald-700 dark:text-emerald-400',
        )}
      >
        {agentsDelta(entry.deltaAgents)}
      </td>
      <td className="py-2.5 pr-3 text-right text-sm tabular-nums">{amount === null ? '—' : formatCents(amount)}</td>
      <td className="py-2.5 pr-3 text-right text-sm text-muted-foreground tabular-nums">{entry.balanceAfter}</td>
      <td className="py-2 text-right">
        {action === 'receipt' && (
          <Button variant="outline" size="xs" disabled={receiptBusy} onClick={onReceipt}>
            {receiptBusy ? <Loader2Icon className="animate-spin" aria-hidden="true" /> : <ExternalLinkIcon aria-hidden="true" />}
            Receipt
          </Button>
        )}
        {action === 'view' && project && (
          <Button variant="outline" size="xs" onClick={() => onOpenProject(project.uuid)}>
            View
          </Button>
        )}
        {action === 'removed' && (
          <span className="text-xs text-muted-foreground" title="The project this ran in was removed">
            Removed
          </span>
        )}
      </td>
    </tr>
  );
}
