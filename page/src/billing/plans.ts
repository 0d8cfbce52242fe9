// Bundle and pay-as-you-go arithmetic. The service sets every price; these only divide and label.
import { ownValue } from '../lib/utils';
import { agentsText, formatCents } from './money';
import type { OrderDetails, PendingOrder, Plan } from './types';

export const BUNDLE_INFO: Readonly<Record<string, { name: string; bestFor: string }>> = {
  research: { name: 'Researcher Bundle', bestFor: 'Best for a specific research project' },
  analyst: { name: 'Analyst Bundle', bestFor: 'Best for comparing multiple companies or topics' },
  professional: { name: 'Pro Bundle', bestFor: 'Best for heavy use across multiple projects' },
  founding: { name: 'Founder Bundle', bestFor: 'Best for research teams' },
};

export interface PlanChoice {
  bundles: Plan[];
  payg: Plan | null;
}

/** The bundles in the answer's order and the first pay-as-you-go plan; other kinds are not offered. */
export function plansFrom(answer: unknown): PlanChoice {
  const plans = (answer as { plans?: unknown } | null)?.plans;
  const list = Array.isArray(plans) ? (plans as Plan[]).filter((p) => p !== null && typeof p === 'object') : [];
  return { bundles: list.filter((p) => p.kind === 'bundle'), payg: list.find((p) => p.kind === 'payg') ?? null };
}

export function bundleName(plan: Plan): string {
  return ownValue(BUNDLE_INFO, plan.key)?.name ?? `${plan.name ?? plan.key} Bundle`;
}

export function bundleBestFor(plan: Plan): string | null {
  return ownValue(BUNDLE_INFO, plan.key)?.bestFor ?? null;
}

/** The agents a bundle adds; a bundle that names none (or a nonsense count) adds none. */
function includedAgents(plan: Plan): number {
  const n = plan.includedAgents;
  return typeof n === 'number' && Number.isFinite(n) && n > 0 ? n : 0;
}

/** Price per agent to the nearest cent, halves up; null for a bundle without agents (never a division by zero). */
export function bundleUnitCents(plan: Plan): number | null {
  const agents = includedAgents(plan);
  return agents > 0 ? Math.floor(plan.priceCents / agents + 0.5) : null;
}

/** Whole per cent saved against pay as you go, halves up; null when there is nothing to compare or save. */
export function bundleSavingsPercent(plan: Plan, payg: Plan | null): number | null {
  const agents = includedAgents(plan);
  if (!payg || !(payg.priceCents > 0) || agents === 0) return null;
  const percent = Math.floor((1 - plan.priceCents / agents / payg.priceCents) * 100 + 0.5);
  return percent > 0 ? percent : null;
}

/** "10 agents · $9.00/agent", or just the count when the bundle has no per-agent price. */
export function bundleAgentsLine(plan: Plan): string {
  const unit = bundleUnitCents(plan);
  return `${includedAgents(plan)} agents` + (unit === null ? '' : ` · ${formatCents(unit)}/agent`);
}

export function bundleOrderSummary(plan: Plan): OrderDetails {
  return { title: bundleName(plan), detail: bundleAgentsLine(plan), totalCents: plan.priceCents };
}

export function bundleOrder(plan: Plan): PendingOrder {
  return { item: { kind: 'bundle', planKey: plan.key }, summary: bundleOrderSummary(plan) };
}

let reviews = 0;
/** An order put under review; each review is a new pay step, and so a new request id. */
export function newReview(order: PendingOrder): PendingOrder & { id: number } {
  reviews += 1;
  return { ...order, id: reviews };
}

/** The order line of buying `quantity` agents at `unitCents` each, with the service's total when known. */
export function agentsOrderSummary(quantity: number, unitCents: number, totalCents?: number | null): OrderDetails {
  return {
    title: agentsText(quantity),
    detail: `${formatCents(unitCents)}/agent × ${quantity}`,
    totalCents: totalCents ?? unitCents * quantity,
  };
}
