// Pure helpers of the catalogue and run dialogs: prices, badges, stages, the entry fields' labels and
// placeholders, and what the run dialog sends.
import { ownValue } from '../lib/utils';
import type { CatalogueProduct, PreflightField, PreflightResult, Stage } from '../lib/researchRecords';

export const GATE_POLL_MS = 2_000;

export const CATALOGUE_TABS = [
  {
    type: 'research',
    label: 'Researchers',
    note: 'One question, one subject, one fixed price. Each returns a sourced report on a single dimension of a business or a market.',
    empty: 'No research products in the catalogue.',
  },
  {
    type: 'analyst',
    label: 'Analysts',
    note: 'Compares a subject against a set — competitors, comparables, holdings. You approve the set part-way through, and each member adds a research charge, so the price shown is a floor rather than a quote.',
    empty: 'No analyst products in the catalogue.',
  },
] as const;

const FIELD_LABELS: Record<string, string> = {
  business: 'Company',
  domain: 'Website',
  subject: 'What to research',
  focus: 'Focus',
  holdings: 'Holdings',
};

const EXAMPLE_DOMAIN = 'salesforce.com';
const FIELD_PLACEHOLDERS: Record<string, string> = {
  business: `e.g. Salesforce, ${EXAMPLE_DOMAIN}, or “the CRM company that IPO’d in 2004”`,
  domain: `e.g. ${EXAMPLE_DOMAIN}`,
  subject: 'e.g. How did Salesforce launch and go to market in 2004?',
  focus: "e.g. what I'm trying to decide, or what changed after a specific event",
  holdings: 'One per line, e.g.\nApple (AAPL)\nSalesforce (CRM)',
};

const SINGLE_LINE_FIELDS = new Set([
  'domain',
  'website',
  'url',
  'ticker',
  'cik',
  'registrationNumber',
  'business',
  'businessName',
  'name',
]);

/** "$49" for whole dollars, "$49.50" otherwise; no grouping. */
export function formatPrice(cents: number): string {
  if (cents % 100 === 0) return `$${cents / 100}`;
  return `$${(cents / 100).toFixed(2)}`;
}

export interface PriceLabel {
  prefix: string | null;
  amount: string;
}

export function priceLabel(product: Pick<CatalogueProduct, 'fromCents' | 'variablePrice'>): PriceLabel {
  if (typeof product.fromCents !== 'number') return { prefix: null, amount: '—' };
  return { prefix: product.variablePrice ? 'From' : null, amount: formatPrice(product.fromCents) };
}

/** The badge of a product the project already has; null for none. */
export function projectStatusLabel(status: string | null | undefined): string | null {
  if (status === undefined || status === null) return null;
  switch (status) {
    case 'completed':
      return 'Already run';
    case 'running':
      return 'Running now';
    case 'failed':
      return 'On this project — failed';
    default:
      return 'On this project';
  }
}

export interface NormalStage {
  name: string;
  type: string;
}

/** Plain stage names become worker stages; anything that is neither a name nor an object is dropped. */
export function normalizeStages(stages: Stage[] | null | undefined): NormalStage[] {
  if (!Array.isArray(stages)) return [];
  const out: NormalStage[] = [];
  for (const stage of stages) {
    if (typeof stage === 'string') out.push({ name: stage, type: 'worker' });
    else if (stage && typeof stage === 'object') out.push({ name: String(stage.name ?? ''), type: String(stage.type ?? '') });
  }
  return out;
}

/** A stage named after its product shows only the rest of its name. */
export function stageDisplayName(stage: string, productName: string): string {
  if (!productName || !stage.startsWith(productName)) return stage;
  const rest = stage.slice(productName.length).trim();
  return rest || stage;
}

export function fieldLabel(name: string): string {
  const known = ownValue(FIELD_LABELS, name);
  if (known) return known;
  const spaced = name.replace(/_/g, ' ').replace(/([a-z])([A-Z])/g, '$1 $2');
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

export function fieldPlaceholder(name: string): string {
  return ownValue(FIELD_PLACEHOLDERS, name) ?? '';
}

export function isSingleLineField(name: string): boolean {
  return SINGLE_LINE_FIELDS.has(name);
}

// "optional" as a whole word only, so "Optionally, …" keeps its first word.
const OPTIONAL_PREFIX = /^optional\b[.,:]?[ \t]*/i;

/** "Optional: the ticker" reads "The ticker"; a description that is only the word stays as it is. */
export function stripOptionalPrefix(description: string): string {
  const match = OPTIONAL_PREFIX.exec(description);
  if (!match) return description;
  const rest = description.slice(match[0].length);
  if (!rest) return description;
  return rest.charAt(0).toUpperCase() + rest.slice(1);
}

/** Products whose name, description or a stage name holds the trimmed, lower-cased filter. */
export function matchesFilter(product: CatalogueProduct, filter: string): boolean {
  const needle = filter.trim().toLowerCase();
  if (!needle) return true;
  const texts = [product.name ?? '', product.description ?? '', ...normalizeStages(product.stages).map((s) => s.name)];
  return texts.some((text) => text.toLowerCase().includes(needle));
}

export function requiredEntryFields(product: CatalogueProduct) {
  return (product.entryFields ?? []).filter((field) => field && field.required);
}

// ---- run dialog ------------------------------------------------------------

export type Answers = Record<string, string>;

/** The answers after a preflight: a resolved focus fills the focus only when none was given yet. */
export function answersAfterPreflight(answers: Answers, preflight: PreflightResult): Answers {
  const focus = (preflight.fields ?? []).find((field) => field.name === 'focus');
  if (focus?.resolved && focus.value && !answers.focus?.trim()) return { ...answers, focus: focus.value };
  return answers;
}

export interface FieldSplit {
  readOnly: PreflightField[];
  editable: PreflightField[];
}

/** What the service already knows is shown; the rest, and the focus always, is asked. */
export function splitFields(preflight: PreflightResult | null): FieldSplit {
  const fields = (preflight?.fields ?? []).filter((field) => field && typeof field.name === 'string');
  return {
    readOnly: fields.filter((field) => field.resolved && field.name !== 'focus'),
    editable: fields.filter((field) => !field.resolved || field.name === 'focus'),
  };
}

export function missingFields(editable: PreflightField[], answers: Answers): string[] {
  return editable.filter((field) => field.required && !(ownValue(answers, field.name) ?? '').trim()).map((field) => field.name);
}

/** Every answer with text, untrimmed; an empty map when there is none. */
export function buildPrefill(answers: Answers): Answers {
  // Built as own entries, so a field named "__proto__" is kept like any other.
  return Object.fromEntries(Object.entries(answers).filter(([, text]) => text.trim()));
}

/** The report of this sku that the run started, when a selection gate follows. */
export function gatedReportUuid(result: { products?: { sku?: string | null; status?: string | null; reportUuid?: string | null }[] | null }, sku: string): string | null {
  for (const product of result.products ?? [])
    if (product && product.sku === sku && product.status === 'running' && product.reportUuid) return product.reportUuid;
  return null;
}
