// The service's untyped answers read as the records the views use; anything of the wrong shape is
// left out rather than trusted.
import { dispatchOverageNeeded, isAgentShortfall } from '../lib/billingEvents';
import { isObject } from '../lib/utils';
import { listOf, type CatalogueProduct, type ProjectProduct, type Report } from '../lib/researchRecords';

export const catalogueProductsOf = (value: unknown): CatalogueProduct[] =>
  listOf(value, 'products').filter((p) => typeof p.cuid === 'string') as unknown as CatalogueProduct[];

export const projectProductsOf = (value: unknown): ProjectProduct[] =>
  listOf(value, 'products').filter((p) => typeof p.sku === 'string') as unknown as ProjectProduct[];

/** A short wallet whose shortfall cannot be bought (no whole number of agents above zero). */
export const UNKNOWN_SHORTFALL = 'Not enough agents to start this, and the service did not say how many more are needed.';

/**
 * A run or confirmation answered `ok` false: a shortfall the checkout can buy goes to it (null back,
 * the dialog closes); any other answers the text the dialog shows instead, and it stays open.
 */
export function handOverShortfall(agentsShort: unknown): string | null {
  if (!isAgentShortfall(agentsShort)) return UNKNOWN_SHORTFALL;
  dispatchOverageNeeded(agentsShort);
  return null;
}

/** What an answer that is not a report reads as. */
export const NO_REPORT = 'The service answered without a report.';

export const asReport = (value: unknown): Report | null => (isObject(value) ? (value as unknown as Report) : null);

/** The map of a project's product statuses by sku. */
export function productStatuses(products: ProjectProduct[]): Record<string, string> {
  const statuses: Record<string, string> = {};
  for (const product of products) if (typeof product.status === 'string') statuses[product.sku] = product.status;
  return statuses;
}
