// The rows of the project details drawer; a row whose value is empty is left out.
import type { Project } from '../lib/types';
import { dateRun, ownershipLabel, searchIndexLabel } from './projectText';
import { text } from './serviceValues';

export interface DetailRow {
  label: string;
  value: string;
  mono?: boolean;
}

export interface DetailSection {
  title: string;
  rows: DetailRow[];
}


export function detailSections(project: Project, locale?: string): DetailSection[] {
  const entity = project.primaryEntity ?? null;
  const listing = entity?.listing ?? null;
  const rows = (list: Array<DetailRow | null>) => list.filter((r): r is DetailRow => r !== null && r.value !== '');
  const sections: DetailSection[] = [
    {
      title: 'Identity',
      rows: rows([
        { label: 'Name', value: text(project.name) },
        { label: 'Legal entity', value: text(entity?.legalEntityName) },
        { label: 'Website', value: text(entity?.domain), mono: true },
        { label: 'Location', value: text(entity?.location) },
      ]),
    },
    {
      title: 'Listing',
      rows: rows([
        { label: 'Ownership', value: ownershipLabel(entity) },
        { label: 'Ticker', value: text(listing?.ticker), mono: true },
        { label: 'Exchange', value: text(listing?.exchangeMic), mono: true },
        { label: 'Listed in', value: text(listing?.country), mono: true },
        listing
          ? {
              label: 'Verification',
              value:
                listing.registryBacked === true
                  ? 'Confirmed against public registers'
                  : 'Not fully confirmed against registers',
            }
          : null,
      ]),
    },
    {
      title: 'Provenance',
      rows: rows([
        { label: 'Date run', value: dateRun(project.createdAt, locale) },
        { label: 'You searched for', value: text(entity?.submittedName) },
        { label: 'Resolved by', value: entity?.source === 'manual' ? 'Added as typed' : 'Intake agent' },
        { label: 'Confidence', value: text(entity?.confidence) },
        { label: 'Search index', value: searchIndexLabel(project) ?? '' },
        { label: 'Visible to', value: project.scope === 'organization' ? 'Your organization' : 'Only you' },
      ]),
    },
  ];
  return sections.filter((s) => s.rows.length > 0);
}
