import { CheckIcon } from 'lucide-react';
import { cn } from '../lib/utils';
import { formatCents } from './money';
import type { OrderDetails } from './types';

/** The order in one bordered row: what is bought on the left, the total on the right. */
export function OrderSummary({ title, detail, totalCents }: OrderDetails) {
  return (
    <div className="flex items-center justify-between gap-4 rounded-lg border px-4 py-3" data-slot="order-summary">
      <div className="flex min-w-0 flex-col gap-0.5">
        <span className="truncate font-medium" title={title}>
          {title}
        </span>
        {detail && <span className="text-xs text-muted-foreground">{detail}</span>}
      </div>
      <div className="flex shrink-0 flex-col items-end">
        <span className="text-xs text-muted-foreground">Total</span>
        <span className="text-lg font-bold tabular-nums">{formatCents(totalCents)}</span>
      </div>
    </div>
  );
}

export function NeverExpireNote({ className }: { className?: string }) {
  return (
    <p className={cn('m-0 flex items-center gap-1.5 text-sm text-emerald-700 dark:text-emerald-400', className)}>
      <CheckIcon className="size-4 shrink-0" aria-hidden="true" />
      Agents you buy never expire
    </p>
  );
}
