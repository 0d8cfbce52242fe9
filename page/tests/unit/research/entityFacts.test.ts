import { describe, expect, it } from 'vitest';
import { entityLayout, factKeyLabel, factValueText } from '../../../src/research/entityFacts';
import { auditToShow, datafeedLabelOf, isGoneMessage, isNotFoundError } from '../../../src/research/readerState';

it.each<[unknown, string | null]>([
  [undefined, null],
  [null, null],
  ['', null],
  ['Gothenburg', 'Gothenburg'],
  [1998, '1998'],
  [true, 'Yes'],
  [false, 'No'],
  [[], null],
  [['A', '', null, 3], 'A, 3'],
  [[null, ''], ''],
  [{ label: 'L', name: 'N' }, 'L'],
  [{ name: 'N' }, 'N'],
  [{ other: 1 }, null],
])('the value text of %j is %j', (value, text) => expect(factValueText(value)).toBe(text));

it.each([
  ['websiteUrl', 'Website URL'],
  ['founded_year', 'Founded year'],
  ['ceoName', 'CEO name'],
  ['b2bShare', 'B2B share'],
  ['employees2024Count', 'Employees2024 count'],
  ['  spaced__out  ', 'Spaced out'],
])('the label of %j is %j', (key, label) => expect(factKeyLabel(key)).toBe(label));

describe('entityLayout', () => {
  it.each([
    ['not available', { available: false, fields: { employees: 10 }, sections: { board: { chair: 'A' } } }],
    ['only hidden keys', { available: true, fields: { logo_url: 'x', company_description: 'y' }, sections: { board: { chair: 'A' } } }],
    ['no facts', null],
  ])('shows nothing when %s', (_, facts) => expect(entityLayout(facts)).toBeNull());

  it('lays out rows, description, sections and groups', () => {
    const layout = entityLayout({
      available: true,
      fields: { employees: '1,240', listed: true, tags: [], company_description_short: 'Short', company_description: 'Long' },
      sections: {
        board: { chair: 'A. Lind', members: [{ type: 'Director', description: 'Since 2019' }, null, { title: 'Observer' }] },
        note: 'not an object',
        empty: { nothing: null },
      },
    });
    expect(layout).toEqual({
      rows: [
        ['Employees', '1,240'],
        ['Listed', 'Yes'],
      ],
      description: 'Short',
      sections: [
        {
          label: 'Board',
          rows: [['Chair', 'A. Lind']],
          groups: [
            {
              label: 'Members',
              items: [
                { name: 'Director', description: 'Since 2019' },
                { name: 'Observer', description: null },
              ],
            },
          ],
        },
      ],
    });
  });

  it('falls back to the business model when there are no sections', () => {
    const layout = entityLayout({
      available: true,
      fields: { a: 1 },
      businessModel: { revenueModel: 'Contracts', segments: [{ type: 'Cold chain' }], plain: ['dropped'] },
    });
    expect(layout?.sections).toEqual([
      {
        label: 'Business model',
        rows: [['Revenue model', 'Contracts']],
        groups: [{ label: 'Segments', items: [{ name: 'Cold chain', description: null }] }],
      },
    ]);
  });
});

describe('reader decisions', () => {
  it.each([
    ['/v1/projects/report returned 404 Not Found: {"error":{"code":"NOT_FOUND"}}', true, true],
    ['{"code":"not_found"}', true, true],
    ['request failed: connection refused', false, false],
    ['report gone', false, true],
  ])('%j is not found: %s, gone message: %s', (text, notFound, gone) => {
    expect(isNotFoundError(text)).toBe(notFound);
    expect(isGoneMessage(text)).toBe(gone);
  });

  it.each<[unknown, boolean, object | null]>([
    [{ model: 'm', document: 'D', research: ' ' }, false, { model: 'm', document: 'D', research: null }],
    [{ document: '  ' }, false, null],
    [{ error: 'x' }, false, null],
    [{ error: 'x', document: 'D' }, false, { model: null, document: 'D', research: null }],
    [{ error: 'x', document: 'D' }, true, null],
    [null, false, null],
  ])('audit %j (company: %s) shows %j', (audit, ofCompany, shown) => {
    expect(auditToShow(audit as never, ofCompany)).toEqual(shown);
  });

  it.each([
    [{ provider: 'registry', source: 'Bolagsverket Plus' }, 'Bolagsverket Plus'],
    [{ source: 'Crunchbase Pro' }, 'Crunchbase'],
    [{ source: 'Crunchbase' }, 'Crunchbase'],
    [{}, null],
  ])('the company-database label of %j is %j', (facts, label) => expect(datafeedLabelOf(facts)).toBe(label));
});
