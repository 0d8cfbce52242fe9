import { describe, expect, it } from 'vitest';
import { detailSections } from '../../../src/projects/projectDetails';
import { addedDate, dateRun, newestFirst, ownershipLabel, searchIndexLabel } from '../../../src/projects/projectText';
import type { Project, ProjectEntity } from '../../../src/lib/types';

describe('ownershipLabel', () => {
  const cases: Array<[string, ProjectEntity | null, string]> = [
    ['no entity', null, 'Not established'],
    ['public with MIC', { listing: { status: 'public', exchangeMic: 'XSTO' } }, 'Publicly listed on XSTO'],
    ['public without MIC', { listing: { status: 'public', exchangeMic: null } }, 'Publicly listed'],
    ['subsidiary', { listing: { status: 'subsidiary' }, isPublicFiler: true }, 'A subsidiary of another company'],
    ['private', { listing: { status: 'private' } }, 'Privately held'],
    ['other status, public filer', { listing: { status: 'delisted' }, isPublicFiler: true }, 'Publicly listed'],
    ['no listing, not a filer', { listing: null, isPublicFiler: false }, 'Privately held'],
    ['no listing, filer unknown', { listing: null, isPublicFiler: null }, 'Not established'],
  ];
  it.each(cases)('%s', (_, entity, expected) => expect(ownershipLabel(entity)).toBe(expected));
});

describe('list order and dates', () => {
  it('sorts newest first by the createdAt text, undated last, without touching the input', () => {
    const input: Project[] = [
      { uuid: 'a', createdAt: '2026-01-05T00:00:00Z' },
      { uuid: 'b' },
      { uuid: 'c', createdAt: '2026-12-01T00:00:00Z' },
      { uuid: 'd', createdAt: null },
    ];
    expect(newestFirst(input).map((p) => p.uuid)).toEqual(['c', 'a', 'b', 'd']);
    expect(input.map((p) => p.uuid)).toEqual(['a', 'b', 'c', 'd']);
  });

  it.each([
    ['2026-12-01T15:40:00Z', 'Dec 1, 2026'],
    [undefined, '—'],
    ['', '—'],
    ['next Tuesday', '—'],
  ])('addedDate(%s) is %s', (createdAt, expected) => expect(addedDate(createdAt, 'en-US')).toBe(expected));

  it('dateRun has the long month, or a dash', () => {
    expect(dateRun('2026-11-02T09:14:00', 'en-US')).toBe('November 2, 2026 at 9:14 AM');
    expect(dateRun('not a date', 'en-US')).toBe('—');
  });
});

describe('searchIndexLabel', () => {
  const cases: Array<[Project['vectorStore'], string | null]> = [
    [undefined, null],
    [null, null],
    [{ status: 'ready', desiredState: 'absent' }, 'Being removed'],
    [{ status: 'ready', desiredState: 'present' }, 'Ready'],
    [{ status: 'creating' }, 'Building'],
    [{ status: 'error' }, 'Failed — will retry'],
    [{ status: 'paused' }, 'Queued'],
  ];
  it.each(cases)('%j reads %s', (vectorStore, expected) => expect(searchIndexLabel({ vectorStore })).toBe(expected));
});

describe('project details rows', () => {
  const rowsOf = (project: Project) =>
    Object.fromEntries(detailSections(project, 'en-US').map((s) => [s.title, s.rows.map((r) => [r.label, r.value])]));

  it('a project without entity still shows ownership, provenance and visibility', () => {
    expect(rowsOf({ name: 'Topic', scope: 'personal' })).toEqual({
      Identity: [['Name', 'Topic']],
      Listing: [['Ownership', 'Not established']],
      Provenance: [
        ['Date run', '—'],
        ['Resolved by', 'Intake agent'],
        ['Visible to', 'Only you'],
      ],
    });
  });

  it('leaves empty values out and reads the listing and the source', () => {
    const rows = rowsOf({
      name: 'Helio',
      scope: 'organization',
      vectorStore: { status: 'creating' },
      primaryEntity: { domain: 'helio.example', source: 'manual', listing: { status: 'private', ticker: '', registryBacked: false } },
    });
    expect(rows.Identity).toEqual([
      ['Name', 'Helio'],
      ['Website', 'helio.example'],
    ]);
    expect(rows.Listing).toEqual([
      ['Ownership', 'Privately held'],
      ['Verification', 'Not fully confirmed against registers'],
    ]);
    expect(rows.Provenance).toContainEqual(['Resolved by', 'Added as typed']);
    expect(rows.Provenance).toContainEqual(['Search index', 'Building']);
    expect(rows.Provenance).toContainEqual(['Visible to', 'Your organization']);
  });
});
