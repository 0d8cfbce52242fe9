// How a project reads in the list and the details drawer: its ownership, its dates and its order.
import type { Project, ProjectEntity } from '../lib/types';

/** The ownership of a project's company, from its listing, else from whether it files publicly. */
export function ownershipLabel(entity: ProjectEntity | null | undefined): string {
  if (!entity) return 'Not established';
  const listing = entity.listing;
  switch (listing?.status) {
    case 'public':
      return listing.exchangeMic ? `Publicly listed on ${listing.exchangeMic}` : 'Publicly listed';
    case 'subsidiary':
      return 'A subsidiary of another company';
    case 'private':
      return 'Privately held';
  }
  if (entity.isPublicFiler === true) return 'Publicly listed';
  if (entity.isPublicFiler === false) return 'Privately held';
  return 'Not established';
}

/** A copy, newest first: `createdAt` compared as text by the locale, a missing one counting as empty. */
export function newestFirst(projects: readonly Project[]): Project[] {
  const text = (p: Project) => (typeof p.createdAt === 'string' ? p.createdAt : '');
  return [...projects].sort((a, b) => text(b).localeCompare(text(a)));
}

function parsedDate(value: unknown): Date | null {
  if (typeof value !== 'string' || value === '') return null;
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** The list's creation date ("Dec 1, 2026" in an English locale), or "—". */
export function addedDate(createdAt: unknown, locale?: string): string {
  const date = parsedDate(createdAt);
  return date ? date.toLocaleDateString(locale, { year: 'numeric', month: 'short', day: 'numeric' }) : '—';
}

/** The drawer's date and time of the run, or "—". */
export function dateRun(createdAt: unknown, locale?: string): string {
  const date = parsedDate(createdAt);
  if (!date) return '—';
  return date.toLocaleString(locale, { year: 'numeric', month: 'long', day: 'numeric', hour: 'numeric', minute: '2-digit' });
}

/** The state of the project's search index in words; null leaves the row out. */
export function searchIndexLabel(project: Project): string | null {
  const store = project.vectorStore;
  if (!store || typeof store !== 'object') return null;
  if (store.desiredState === 'absent') return 'Being removed';
  switch (store.status) {
    case 'ready':
      return 'Ready';
    case 'creating':
      return 'Building';
    case 'error':
      return 'Failed — will retry';
    default:
      return 'Queued';
  }
}
