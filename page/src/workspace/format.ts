// Texts the workspace derives from service records: times, sizes, phases and status lines.
import { dayTimeLabel } from '../lib/dayTime';
import type { ArtifactSection, ChatCitation, ChatSource, ReportItem, UploadedDocument } from './types';

/** Cited passages grouped by document (or by title when a passage has no document), first seen first. */
export function groupCitations(citations: readonly ChatCitation[] | null | undefined): ChatSource[] {
  const sources = new Map<string, ChatSource>();
  for (const citation of citations ?? []) {
    const key = citation.documentCuid ? citation.documentCuid : `title:${citation.title}`;
    let source = sources.get(key);
    if (!source) {
      source = { documentCuid: citation.documentCuid, title: citation.title, passages: [] };
      sources.set(key, source);
    }
    if (!source.passages.includes(citation.citedText)) source.passages.push(citation.citedText);
  }
  return Array.from(sources.values());
}

export const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? '' : 's'}`;

/** The pending answer's status line while no text has arrived. */
export function pendingStatusLine(projectName: string, retrieval: number | null): string {
  if (retrieval === null) return `Digging through ${projectName}'s material…`;
  if (retrieval === 0) return 'Nothing on file for that — working out what to say…';
  return `Found ${plural(retrieval, 'passage')} — writing it up…`;
}

export type ReportStatusKind = 'failed' | 'busy' | 'view';
/** The status of an openable report: what it reads and how it is drawn. */
export function openableReportStatus(report: ReportItem): { kind: ReportStatusKind; label: string } {
  if (report.status === 'failed') return { kind: 'failed', label: 'Failed' };
  if (report.status === 'finalizing') return { kind: 'busy', label: 'Finalizing' };
  if (report.status === 'running') return { kind: 'busy', label: report.providerStatus === 'queued' ? 'Queued' : 'Running' };
  if (report.summaryStatus === 'running' || report.summaryStatus === 'pending') return { kind: 'busy', label: 'Summarizing' };
  if (report.indexState === 'indexing') return { kind: 'busy', label: 'Indexing' };
  return { kind: 'view', label: 'View report' };
}

// ---- uploaded documents -----------------------------------------------------------

export type DocumentPhaseKey = 'failed' | 'ready' | 'indexing' | 'summarizing' | 'queued';
export interface DocumentPhase {
  key: DocumentPhaseKey;
  label: string;
  readable: boolean;
  busy: boolean;
}

export function documentPhase(doc: UploadedDocument): DocumentPhase {
  if (doc.status === 'error' || doc.processingStatus === 'failed')
    return { key: 'failed', label: 'Failed', readable: false, busy: false };
  if (doc.processingStatus === 'completed')
    return doc.indexedAt
      ? { key: 'ready', label: 'Ready', readable: true, busy: false }
      : { key: 'indexing', label: 'Indexing', readable: true, busy: true };
  if (doc.processingStatus === 'in_progress') return { key: 'summarizing', label: 'Summarizing', readable: false, busy: true };
  return { key: 'queued', label: 'Queued', readable: false, busy: true };
}

const SIZE_UNITS = ['B', 'KB', 'MB', 'GB'];

/** "1.5 KB"; the empty text for 0, a missing size, or anything that is not a size of at least one byte. */
export function formatFileSize(bytes: number | null | undefined): string {
  if (typeof bytes !== 'number' || !Number.isFinite(bytes) || bytes < 1) return '';
  const unit = Math.min(3, Math.floor(Math.log(bytes) / Math.log(1024)));
  const value = Math.round((bytes / 1024 ** unit) * 10) / 10;
  return `${String(value)} ${SIZE_UNITS[unit]}`;
}

export function formatDocumentDate(iso: string | null | undefined): string {
  if (!iso) return 'Unknown';
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return 'Unknown';
  return date.toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' });
}

export const documentShownName = (doc: Pick<UploadedDocument, 'name' | 'displayName'>) => doc.displayName || doc.name;

/** The type column of the details: the media type's last part in capitals ("PDF"). */
export const mimeTypeLabel = (mimeType: string) => mimeType.slice(mimeType.lastIndexOf('/') + 1).toUpperCase();

export interface UploadProgressStep {
  name: string;
  phase: string;
  index: number;
  total: number;
}

/** "Uploading report.pdf (2/3)". */
export function uploadProgressLine(progress: UploadProgressStep): string {
  const verb = progress.phase === 'uploading' ? 'Uploading' : progress.phase === 'reading' ? 'Reading' : 'Saving';
  const counter = progress.total > 1 ? ` (${progress.index + 1}/${progress.total})` : '';
  return `${verb} ${progress.name}${counter}`;
}

/** One line per failed file: "<name>: <error>". */
export const failureLines = (failures: readonly { name: string; error: string }[]) =>
  failures.map((f) => `${f.name}: ${f.error}`).join('\n');

/** The status line of a document's details. */
export function documentDetailsLine(doc: UploadedDocument, phase: DocumentPhase): string {
  switch (phase.key) {
    case 'ready':
      return 'Indexed — the chat can answer from this document.';
    case 'indexing':
      return 'Summarized, but not yet in the search index. The chat cannot cite it for another minute or two.';
    case 'failed':
      return doc.processingError || 'Processing failed, so this document is not searchable.';
    default:
      return 'Not processed yet. The chat cannot see this document.';
  }
}

// ---- artifacts ---------------------------------------------------------------------

/** The documents panel's status line of an artifact. */
export function artifactStatusLine(
  artifact: { status: string; failureReason?: string | null; generatedAt?: string | null },
  sectionKey: string | null | undefined,
  now: Date = new Date(),
): string {
  const time = dayTimeLabel(artifact.generatedAt, { now });
  switch (artifact.status) {
    case 'generating':
      return sectionKey ? `Writing ${sectionKey.replace(/-/g, ' ')}…` : 'Writing…';
    case 'draft':
      return 'Being scoped — a few questions to answer';
    case 'briefing':
      return 'Ready to write';
    case 'failed':
      return artifact.failureReason || 'Failed';
    case 'partial':
      return time ? `Written, with gaps · ${time}` : 'Written, with gaps';
    default:
      return time ? `Written · ${time}` : 'Written';
  }
}

/** A failure of artifact_get that means the artifact no longer exists. */
export const isGoneError = (message: string) => message.includes('NOT_FOUND') || message.includes('not found');

/** Distinct citation titles of a section, first seen first. */
export function sectionSourceTitles(section: ArtifactSection): string[] {
  const titles: string[] = [];
  for (const citation of section.citations ?? []) {
    const title = citation?.title;
    if (typeof title === 'string' && title && !titles.includes(title)) titles.push(title);
  }
  return titles;
}

/** The note under a thin section, or null. */
export function gapNoteText(section: ArtifactSection): string | null {
  if (section.status !== 'thin' || !section.gapNote) return null;
  return section.gapNote === 'coverage_none'
    ? 'The material found for this section was not really about it. More research would help.'
    : 'The project holds little material on this section.';
}

/** The Markdown file a "Download MD" saves. */
export function artifactMarkdownFile(title: string, markdown: string | null | undefined): string {
  const body = (markdown ?? '').trim();
  return `# ${title}\n\n${body || '_Nothing has been written yet._'}`;
}

/** The briefing's ready box. */
export function readyToWriteText(sections: readonly unknown[] | null | undefined): string {
  const count = Array.isArray(sections) ? ` — ${sections.length} sections` : '';
  return `Ready to write${count}. You can keep talking to change it first.`;
}
