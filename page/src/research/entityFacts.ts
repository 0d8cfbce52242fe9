// Company-database facts of a report as rows, sections and groups the entity record shows.
import type { EntityFacts } from '../lib/researchRecords';
import { isObject } from '../lib/utils';

/** A fact's text; null when there is nothing to show. */
export function factValueText(value: unknown): string | null {
  if (value === undefined || value === null || value === '') return null;
  if (typeof value === 'string') return value;
  if (typeof value === 'number') return String(value);
  if (typeof value === 'boolean') return value ? 'Yes' : 'No';
  if (Array.isArray(value)) {
    if (value.length === 0) return null;
    return value
      .map(factValueText)
      .filter((text): text is string => !!text)
      .join(', ');
  }
  if (typeof value === 'object') {
    const record = value as Record<string, unknown>;
    if (typeof record.label === 'string') return record.label;
    if (typeof record.name === 'string') return record.name;
    return null;
  }
  return null;
}

const UPPER_WORDS = new Set(['url', 'gtm', 'sku', 'skus', 'llc', 'ceo', 'coo', 'cfo', 'id', 'b2b', 'b2c']);

/** websiteUrl → "Website URL", founded_year → "Founded year". */
export function factKeyLabel(key: string): string {
  const words = key
    .replace(/_/g, ' ')
    .replace(/([a-z0-9])([A-Z])/g, '$1 $2')
    .toLowerCase()
    .split(/\s+/)
    .filter(Boolean);
  return words
    .map((word, i) => {
      if (UPPER_WORDS.has(word)) return word.toUpperCase();
      return i === 0 ? word.charAt(0).toUpperCase() + word.slice(1) : word;
    })
    .join(' ');
}

export type FactRow = [label: string, value: string];

export interface FactGroup {
  label: string;
  items: { name: string | null; description: string | null }[];
}

export interface FactSection {
  label: string;
  rows: FactRow[];
  groups: FactGroup[];
}

export interface EntityLayout {
  rows: FactRow[];
  description: string | null;
  sections: FactSection[];
}

const HIDDEN_KEYS = new Set(['logo_url', 'company_description', 'company_description_short']);

function section(key: string, record: Record<string, unknown>): FactSection | null {
  const rows: FactRow[] = [];
  const groups: FactGroup[] = [];
  for (const [entryKey, value] of Object.entries(record)) {
    if (Array.isArray(value)) {
      const items = value
        .map((element) => {
          const item = isObject(element) ? element : {};
          return {
            name: factValueText(item.type) ?? factValueText(item.title),
            description: typeof item.description === 'string' ? item.description : null,
          };
        })
        .filter((item) => item.name !== null || item.description !== null);
      if (items.length) groups.push({ label: factKeyLabel(entryKey), items });
    } else {
      const text = factValueText(value);
      if (text !== null) rows.push([factKeyLabel(entryKey), text]);
    }
  }
  return rows.length || groups.length ? { label: factKeyLabel(key), rows, groups } : null;
}

/** Null when the record shows nothing at all (no database facts, or no visible field). */
export function entityLayout(facts: EntityFacts | null | undefined): EntityLayout | null {
  if (!facts || !facts.available) return null;
  const fields = isObject(facts.fields) ? facts.fields : {};
  const rows: FactRow[] = [];
  for (const [key, value] of Object.entries(fields)) {
    if (HIDDEN_KEYS.has(key)) continue;
    const text = factValueText(value);
    if (text !== null) rows.push([factKeyLabel(key), text]);
  }
  if (!rows.length) return null;
  const short = fields.company_description_short;
  const long = fields.company_description;
  const description = typeof short === 'string' && short ? short : typeof long === 'string' && long ? long : null;
  const sources: [string, unknown][] = isObject(facts.sections)
    ? Object.entries(facts.sections)
    : facts.businessModel !== undefined && facts.businessModel !== null
      ? [['businessModel', facts.businessModel]]
      : [];
  const sections = sources
    .filter((entry): entry is [string, Record<string, unknown>] => isObject(entry[1]))
    .map(([key, record]) => section(key, record))
    .filter((s): s is FactSection => s !== null);
  return { rows, description, sections };
}
