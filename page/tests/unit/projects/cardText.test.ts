import { describe, expect, it } from 'vitest';
import { candidateDetail, companyRows, groupSteps, secondaryListingsText, sourceBadge, trailLineText } from '../../../src/projects/cardText';

describe('activity trail lines', () => {
  it('shows consecutive identical steps once with their count', () => {
    const lines = groupSteps([
      { detail: 'Registers', summary: 'Searching' },
      { detail: 'Registers', summary: 'Searching' },
      { detail: 'Site', summary: '' },
      { detail: 'Registers', summary: 'Searching' },
    ]);
    expect(lines.map(trailLineText)).toEqual(['Registers — Searching ×2', 'Site', 'Registers — Searching']);
  });
});

describe('candidates', () => {
  it.each([
    [{ website: 'a.example', productCategory: 'Logistics' }, 'a.example · Logistics'],
    [{ website: 'a.example' }, 'a.example'],
    [{ productCategory: 'Logistics', website: '' }, 'Logistics'],
    [{}, 'No further detail'],
  ])('%j reads %s', (candidate, expected) => expect(candidateDetail(candidate)).toBe(expected));
});

describe('company card rows', () => {
  it.each([
    ['registry', { text: 'verified', look: 'primary' }],
    ['vesk', { text: 'company data', look: 'muted' }],
    ['fetched', { text: 'from their site', look: 'muted' }],
    ['user', { text: 'you told us', look: 'muted' }],
    ['model', { text: 'unverified', look: 'warning' }],
    ['none', null],
    ['toString', null],
    [undefined, null],
  ])('source %s has badge %j', (source, badge) => expect(sourceBadge(source)).toEqual(badge));

  it('keeps the fixed order, leaves out missing and empty-without-source facts, translates ownership', () => {
    const rows = companyRows({
      fields: {
        listingCountry: { value: 'SE', source: 'vesk' },
        domain: { value: 'a.example', source: 'fetched', note: 'From the imprint.', warn: null },
        listingStatus: { value: 'subsidiary', source: 'model', warn: 'Check the parent.' },
        primaryTicker: { value: null, source: 'none' },
        primaryExchangeMic: { value: null, source: 'vesk' },
        incorporationCountry: { value: 'constructor', source: 'user' },
      },
    });
    expect(rows.map((r) => [r.label, r.value, r.badge?.text ?? null, r.mono])).toEqual([
      ['Incorporated in', 'constructor', 'you told us', true],
      ['Website', 'a.example', 'from their site', true],
      ['Ownership', 'A subsidiary of another company', 'unverified', false],
      ['Exchange', '—', 'company data', true],
      ['Listed in', 'SE', 'company data', true],
    ]);
    expect(rows[1].note).toBe('From the imprint.');
    expect(rows[2].warn).toBe('Check the parent.');
  });

  it.each([
    ['public', 'Publicly listed'],
    ['private', 'Privately held'],
    ['unknown', 'Not established'],
    ['spun off', 'spun off'],
    ['constructor', 'constructor'],
  ])('ownership %s reads %s', (value, expected) =>
    expect(companyRows({ fields: { listingStatus: { value, source: 'vesk' } } })[0].value).toBe(expected));

  it('lists secondary listings', () => {
    expect(
      secondaryListingsText({ secondaryListings: [{ ticker: 'NWL B', mic: 'XSTO', kind: 'share class' }, { ticker: 'NWLY', mic: 'OTCM', kind: 'ADR' }] }),
    ).toBe('NWL B on XSTO (share class), NWLY on OTCM (ADR)');
    expect(secondaryListingsText({ secondaryListings: [] })).toBeNull();
  });
});
