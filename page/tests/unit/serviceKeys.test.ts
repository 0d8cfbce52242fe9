// Lookups keyed by service text answer only their own entries: a key such as "constructor" reads as
// any other unknown key, never as a built-in member of the object.
import { describe, expect, it } from 'vitest';
import { cardBrandName } from '../../src/billing/money';
import { bundleBestFor, bundleName } from '../../src/billing/plans';
import { ledgerTypeLabel } from '../../src/billing/ledger';
import { buildPrefill, fieldLabel, fieldPlaceholder, missingFields } from '../../src/research/catalogue';
import { companyRows, sourceBadge } from '../../src/projects/cardText';
import { ownValue } from '../../src/lib/utils';

const INHERITED = ['constructor', 'toString', 'hasOwnProperty', 'valueOf', '__proto__', 'isPrototypeOf'];

describe.each(INHERITED)('the service key %j', (key) => {
  it('is no entry of a plain record', () => {
    expect(ownValue({ visa: 'Visa' }, key)).toBeUndefined();
  });

  it('reads as an unknown card brand, plan, ledger type and fact source', () => {
    expect(cardBrandName(key)).toBe(key.charAt(0).toUpperCase() + key.slice(1));
    expect(bundleName({ key, name: 'Team', kind: 'bundle' } as never)).toBe('Team Bundle');
    expect(bundleBestFor({ key, kind: 'bundle' } as never)).toBeNull();
    expect(ledgerTypeLabel(key)).toBe('');
    expect(sourceBadge(key)).toBeNull();
  });

  it('is a field like any other in the run dialog', () => {
    expect(typeof fieldLabel(key)).toBe('string');
    expect(fieldPlaceholder(key)).toBe('');
    expect(missingFields([{ name: key, required: true }] as never, {})).toEqual([key]);
    expect(Object.entries(buildPrefill(Object.fromEntries([[key, 'an answer']])))).toEqual([[key, 'an answer']]);
  });

  it('is no company fact and no ownership word', () => {
    const rows = companyRows({ fields: { listingStatus: { value: key, source: 'vesk' } } } as never);
    expect(rows.find((row) => row.field === 'listingStatus')?.value).toBe(key);
  });
});
