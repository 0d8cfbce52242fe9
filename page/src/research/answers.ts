// The service's untyped answers read as the records the views use; anything of the wrong shape is
// left out rather than trusted.
import type { CatalogueProduct, ProjectProduct, Report, ReportItem } from '../lib/researchRecords';

const isObject = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === 'object' && !Array.isArray(value);

function listOf(value: unknown, key: string): Record<string, unknown>[] {
  const list = isObject(value) ? value[key] : null;
  return Array.isArray(list) ? list.filter(isObject) : [];
}

export const catalogueProductsOf = (value: unknown): CatalogueProduct[] =>
  listOf(value, 'products').filter((p) => typeof p.cuid === 'string') as unknown as CatalogueProduct[];

export const projectProductsOf = (value: unknown): ProjectProduct[] =>
  listOf(value, 'products').filter((p) => typeof p.sku === 'string') as unknown as ProjectProduct[];

export const reportItemsOf = (value: unknown): ReportItem[] =>
  listOf(value, 'items').filter((i) => typeof i.uuid === 'string') as unknown as ReportItem[];

/** What an answer that is not a report reads as. */
export const NO_REPORT = 'The service answered without a report.';

export const asReport = (value: unknown): Report | null => (isObject(value) ? (value as unknown as Report) : null);

/** The map of a project's product statuses by sku. */
export function productStatuses(products: ProjectProduct[]): Record<string, string> {
  const statuses: Record<string, string> = {};
  for (const product of products) if (typeof product.status === 'string') statuses[product.sku] = product.status;
  return statuses;
}
