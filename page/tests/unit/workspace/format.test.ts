import { describe, expect, it } from 'vitest';
import {
  artifactMarkdownFile,
  artifactStatusLine,
  documentDetailsLine,
  documentPhase,
  failureLines,
  formatFileSize,
  gapNoteText,
  groupCitations,
  isGoneError,
  mimeTypeLabel,
  openableReportStatus,
  pendingStatusLine,
  readyToWriteText,
  sectionSourceTitles,
  uploadProgressLine,
} from '../../../src/workspace/format';
import type { ReportItem, UploadedDocument } from '../../../src/workspace/types';

describe('groupCitations', () => {
  it('groups by document, else by title, keeping distinct passages in first-seen order', () => {
    const sources = groupCitations([
      { documentCuid: 'd1', title: 'Q3', citedText: 'a' },
      { documentCuid: null, title: 'Profile', citedText: 'x' },
      { documentCuid: 'd1', title: 'Q3 (renamed)', citedText: 'a' },
      { documentCuid: 'd2', title: 'Q3', citedText: 'b' },
      { title: 'Profile', citedText: 'y' },
      { documentCuid: 'd1', title: 'Q3', citedText: 'c' },
    ]);
    expect(sources).toEqual([
      { documentCuid: 'd1', title: 'Q3', passages: ['a', 'c'] },
      { documentCuid: null, title: 'Profile', passages: ['x', 'y'] },
      { documentCuid: 'd2', title: 'Q3', passages: ['b'] },
    ]);
  });

  it('gives nothing for no citations', () => {
    expect(groupCitations([])).toEqual([]);
    expect(groupCitations(null)).toEqual([]);
  });
});

describe('documentPhase', () => {
  const doc = (fields: Partial<UploadedDocument>): UploadedDocument => ({ cuid: 'd', name: 'f.pdf', ...fields });
  it.each([
    [{ status: 'error', processingStatus: 'completed', indexedAt: '2026-01-01' }, 'failed', false, false],
    [{ processingStatus: 'failed' }, 'failed', false, false],
    [{ processingStatus: 'completed', indexedAt: '2026-01-01' }, 'ready', true, false],
    [{ processingStatus: 'completed' }, 'indexing', true, true],
    [{ processingStatus: 'completed', indexedAt: '' }, 'indexing', true, true],
    [{ processingStatus: 'in_progress' }, 'summarizing', false, true],
    [{}, 'queued', false, true],
    [{ processingStatus: 'mystery' }, 'queued', false, true],
  ] as const)('%j is %s', (fields, key, readable, busy) => {
    expect(documentPhase(doc(fields))).toMatchObject({ key, readable, busy });
  });
});

describe('formatFileSize', () => {
  it.each([
    [0, ''],
    [undefined, ''],
    [null, ''],
    [1, '1 B'],
    [500, '500 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1536, '1.5 KB'],
    [1048575, '1024 KB'],
    [1048576, '1 MB'],
    [1073741824, '1 GB'],
    [1099511627776, '1024 GB'],
    // Not a size of at least one byte: the empty text, never "NaN" or an unknown unit.
    [-5, ''],
    [0.5, ''],
    [Number.NaN, ''],
    [Number.POSITIVE_INFINITY, ''],
    ['1024' as unknown as number, ''],
  ])('%s gives %j', (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });
});

describe('status lines', () => {
  it.each([
    [null, 'Digging through Acme\'s material…'],
    [0, 'Nothing on file for that — working out what to say…'],
    [1, 'Found 1 passage — writing it up…'],
    [6, 'Found 6 passages — writing it up…'],
  ])('pending answer with retrieval %s', (retrieval, line) => {
    expect(pendingStatusLine('Acme', retrieval)).toBe(line);
  });

  const report = (fields: Partial<ReportItem>): ReportItem => ({ uuid: 'r', sku: 's', name: 'n', status: 'complete', ...fields });
  it.each([
    [{ status: 'failed' }, 'Failed'],
    [{ status: 'finalizing' }, 'Finalizing'],
    [{ status: 'running', hasComparables: true, providerStatus: 'queued' }, 'Queued'],
    [{ status: 'running', hasComparables: true }, 'Running'],
    [{ summaryStatus: 'pending' }, 'Summarizing'],
    [{ indexState: 'indexing' }, 'Indexing'],
    [{ indexState: 'indexed' }, 'View report'],
  ])('openable report %j reads %s', (fields, label) => {
    expect(openableReportStatus(report(fields)).label).toBe(label);
  });

  const now = new Date(2026, 11, 17, 15, 0);
  const today = new Date(2026, 11, 17, 9, 5).toISOString();
  const todayTime = new Date(today).toLocaleTimeString(undefined, { hour: 'numeric', minute: '2-digit' });
  it.each([
    [{ status: 'generating' }, 'market-size', 'Writing market size…'],
    [{ status: 'generating' }, null, 'Writing…'],
    [{ status: 'draft' }, null, 'Being scoped — a few questions to answer'],
    [{ status: 'briefing' }, null, 'Ready to write'],
    [{ status: 'failed', failureReason: 'No material' }, null, 'No material'],
    [{ status: 'failed' }, null, 'Failed'],
    [{ status: 'partial', generatedAt: today }, null, `Written, with gaps · ${todayTime}`],
    [{ status: 'complete' }, null, 'Written'],
    [{ status: 'complete', generatedAt: today }, null, `Written · ${todayTime}`],
  ])('artifact %j (section %s) reads %s', (artifact, section, line) => {
    expect(artifactStatusLine(artifact, section, now)).toBe(line);
  });

  it.each([
    ['ready', 'Indexed — the chat can answer from this document.'],
    ['indexing', 'Summarized, but not yet in the search index. The chat cannot cite it for another minute or two.'],
    ['summarizing', 'Not processed yet. The chat cannot see this document.'],
    ['queued', 'Not processed yet. The chat cannot see this document.'],
  ] as const)('document details for %s', (key, line) => {
    expect(documentDetailsLine({ cuid: 'd', name: 'f' }, { key, label: '', readable: true, busy: false })).toBe(line);
  });

  it('shows a failed document its own reason, else the general one', () => {
    const failed = { key: 'failed', label: 'Failed', readable: false, busy: false } as const;
    expect(documentDetailsLine({ cuid: 'd', name: 'f', processingError: 'No text' }, failed)).toBe('No text');
    expect(documentDetailsLine({ cuid: 'd', name: 'f' }, failed)).toBe('Processing failed, so this document is not searchable.');
  });

  it('words upload progress, failures, paths and types', () => {
    expect(uploadProgressLine({ name: 'a.pdf', phase: 'reading', index: 0, total: 3 })).toBe('Reading a.pdf (1/3)');
    expect(uploadProgressLine({ name: 'a.pdf', phase: 'uploading', index: 2, total: 3 })).toBe('Uploading a.pdf (3/3)');
    expect(uploadProgressLine({ name: 'a.pdf', phase: 'finalizing', index: 0, total: 1 })).toBe('Saving a.pdf');
    expect(failureLines([{ name: 'a', error: 'x' }, { name: 'b', error: 'y' }])).toBe('a: x\nb: y');
    expect(mimeTypeLabel('application/pdf')).toBe('PDF');
  });

  it('words sections, the ready box and the Markdown file', () => {
    expect(gapNoteText({ key: 'k', title: 't', status: 'thin', gapNote: 'coverage_none' })).toMatch(/not really about it/);
    expect(gapNoteText({ key: 'k', title: 't', status: 'thin', gapNote: 'coverage_low' })).toBe(
      'The project holds little material on this section.',
    );
    expect(gapNoteText({ key: 'k', title: 't', status: 'thin' })).toBeNull();
    expect(gapNoteText({ key: 'k', title: 't', status: 'done', gapNote: 'coverage_none' })).toBeNull();
    expect(sectionSourceTitles({ key: 'k', title: 't', citations: [{ title: 'A' }, { title: 'B' }, { title: 'A' }, {}] })).toEqual(['A', 'B']);
    expect(readyToWriteText(null)).toBe('Ready to write. You can keep talking to change it first.');
    expect(readyToWriteText([1, 2, 3, 4, 5, 6])).toBe('Ready to write — 6 sections. You can keep talking to change it first.');
    expect(artifactMarkdownFile('Memo', '  ')).toBe('# Memo\n\n_Nothing has been written yet._');
    expect(artifactMarkdownFile('Memo', '\nBody\n')).toBe('# Memo\n\nBody');
    expect(isGoneError('/v1/artifacts/get returned 404 Not Found: {"error":{"code":"NOT_FOUND"}}')).toBe(true);
    expect(isGoneError('Artifact not found')).toBe(true);
    expect(isGoneError('Not Found')).toBe(false);
  });
});
