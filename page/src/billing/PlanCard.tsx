import { formatCents } from './money';
import { bundleAgentsLine, bundleBestFor, bundleName, bundleSavingsPercent } from './plans';
import type { Plan } from './types';

export interface PlanCardProps {
  plan: Plan;
  payg: Plan | null;
  disabled?: boolean;
  onSelect: () => void;
}

/** One bundle as a button: name, what it suits, per-agent price, price and savings. */
export function PlanCard({ plan, payg, disabled, onSelect }: PlanCardProps) {
  const bestFor = bundleBestFor(plan);
  const savings = bundleSavingsPercent(plan, payg);
  return (
    <button
      type="button"
      data-slot="plan-card"
      disabled={disabled}
      onClick={onSelect}
      className="flex w-full cursor-pointer items-center justify-between gap-4 rounded-lg border bg-card px-4 py-3 text-left text-card-foreground transition-colors hover:border-primary/60 hover:bg-accent disabled:cursor-default disabled:opacity-50 focus-visible:outline-2 focus-visible:outline-ring"
    >
      <span className="flex min-w-0 flex-col gap-0.5">
        <span className="font-medium">{bundleName(plan)}</span>
        {bestFor && <span className="text-sm text-muted-foreground">{bestFor}</span>}
        <span className="text-xs text-muted-foreground">{bundleAgentsLine(plan)}</span>
      </span>
      <span className="flex shrink-0 flex-col items-end gap-0.5">
        <span className="font-semibold tabular-nums">{formatCents(plan.priceCents)}</span>
        {savings !== null && (
          <span className="text-xs font-medium text-emerald-700 dark:text-emerald-400">Save {savings}%</span>
        )}
      </span>
    </button>
  );
}
