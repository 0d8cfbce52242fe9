import { describe, expect, it } from 'vitest';
import {
  answersAfterPreflight,
  buildPrefill,
  fieldLabel,
  formatPrice,
  gatedReportUuid,
  matchesFilter,
  missingFields,
  normalizeStages,
  priceLabel,
  projectStatusLabel,
  splitFields,
  stageDisplayName,
  stripOptionalPrefix,
} from '../../../src/research/catalogue';
import type { CatalogueProduct } from '../../../src/lib/researchRecords';

describe('prices', () => {
  it.each([
    [4900, '$49'],
    [4950, '$49.50'],
    [150000, '$1500'],
    [5, '$0.05'],
    [0, '$0'],
  ])('formatPrice(%i) is %s', (cents, text) => expect(formatPrice(cents)).toBe(text));

  it.each([
    [{ fromCents: null, variablePrice: true }, { prefix: null, amount: '—' }],
    [{ fromCents: 9900, variablePrice: true }, { prefix: 'From', amount: '$99' }],
    [{ fromCents: 4950, variablePrice: false }, { prefix: null, amount: '$49.50' }],
  ])('priceLabel(%j)', (product, label) => expect(priceLabel(product)).toEqual(label));
});

it.each([
  ['completed', 'Already run'],
  ['running', 'Running now'],
  ['failed', 'On this project — failed'],
  ['intended', 'On this project'],
  ['something new', 'On this project'],
  [undefined, null],
  [null, null],
])('projectStatusLabel(%j) is %j', (status, label) => expect(projectStatusLabel(status)).toBe(label));

it.each([
  ['business', 'Company'],
  ['domain', 'Website'],
  ['subject', 'What to research'],
  ['focus', 'Focus'],
  ['holdings', 'Holdings'],
  ['registrationNumber', 'Registration Number'],
  ['business_name', 'Business name'],
  ['ticker', 'Ticker'],
  ['', ''],
])('fieldLabel(%j) is %j', (name, label) => expect(fieldLabel(name)).toBe(label));

it.each([
  ['Optional: the ticker', 'The ticker'],
  ['optional. the ticker', 'The ticker'],
  ['OPTIONAL,  what to stress', 'What to stress'],
  ['optional the ticker', 'The ticker'],
  ['Optional', 'Optional'],
  ['Optional: ', 'Optional: '],
  ['The ticker', 'The ticker'],
  // a longer word that begins with "optional" keeps its first word
  ['Optionally, name a rival', 'Optionally, name a rival'],
])('stripOptionalPrefix(%j) is %j', (text, expected) => expect(stripOptionalPrefix(text)).toBe(expected));

describe('stages and the filter', () => {
  const product: CatalogueProduct = {
    cuid: 'c1',
    name: 'Peer comparison',
    description: 'Builds a set.',
    stages: ['Registers', { name: 'Peer comparison: per-company research', type: 'fan-out' }, null as never, 7 as never],
  };

  it('plain names become worker stages and other values are dropped', () => {
    expect(normalizeStages(product.stages)).toEqual([
      { name: 'Registers', type: 'worker' },
      { name: 'Peer comparison: per-company research', type: 'fan-out' },
    ]);
    expect(normalizeStages(undefined)).toEqual([]);
  });

  it('a stage named after its product loses that beginning', () => {
    expect(stageDisplayName('Peer comparison: per-company research', 'Peer comparison')).toBe(': per-company research');
    expect(stageDisplayName('Peer comparison', 'Peer comparison')).toBe('Peer comparison');
    expect(stageDisplayName('Registers', 'Peer comparison')).toBe('Registers');
  });

  it.each([
    ['', true],
    ['  PEER ', true],
    ['registers', true],
    ['builds', true],
    ['holdings', false],
  ])('filter %j matches: %s', (filter, matches) => expect(matchesFilter(product, filter)).toBe(matches));
});

describe('run dialog answers', () => {
  const preflight = {
    orderable: true,
    fields: [
      { name: 'business', required: true, resolved: true, value: 'Northwind' },
      { name: 'focus', required: false, resolved: true, value: 'Margins' },
      { name: 'market', required: true, resolved: false, value: '' },
    ],
  };

  it('shows what is known, asks for the rest and the focus always', () => {
    const { readOnly, editable } = splitFields(preflight);
    expect(readOnly.map((f) => f.name)).toEqual(['business']);
    expect(editable.map((f) => f.name)).toEqual(['focus', 'market']);
    expect(missingFields(editable, { market: '   ' })).toEqual(['market']);
    expect(missingFields(editable, { market: 'Nordic 3PL' })).toEqual([]);
  });

  it.each([
    [{}, 'Margins'],
    [{ focus: '  ' }, 'Margins'],
    [{ focus: 'Debt' }, 'Debt'],
  ])('a resolved focus never overwrites one already given (%j)', (answers, focus) => {
    expect(answersAfterPreflight(answers, preflight).focus).toBe(focus);
  });

  it.each([
    [{}, {}],
    [{ focus: '  ', market: '' }, {}],
    [{ focus: '  keep my spaces ', market: 'x' }, { focus: '  keep my spaces ', market: 'x' }],
  ])('prefill of %j is %j', (answers, prefill) => expect(buildPrefill(answers)).toEqual(prefill));

  it('finds the running report of the sku after a start', () => {
    const products = [
      { sku: 'other', status: 'running', reportUuid: 'r0' },
      { sku: 'peers', status: 'queued', reportUuid: 'r1' },
      { sku: 'peers', status: 'running', reportUuid: 'r2' },
    ];
    expect(gatedReportUuid({ products }, 'peers')).toBe('r2');
    expect(gatedReportUuid({ products: null }, 'peers')).toBeNull();
  });
});
