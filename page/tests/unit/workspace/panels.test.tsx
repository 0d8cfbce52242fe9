import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { UPLOADS_NOTICE, UploadsPanel } from '../../../src/workspace/UploadsPanel';
import { DocumentsPanel } from '../../../src/workspace/DocumentsPanel';
import { DocumentSummaryView } from '../../../src/workspace/DocumentSummaryView';
import { deferred, installFakeBridge, type FakeBridge } from '../../support/fakeBridge';
import { installSlowBridge } from '../../support/slowBridge';

const emit = (bridge: FakeBridge, event: string, payload: unknown) => act(() => bridge.emit(event, payload));
afterEach(() => vi.useRealTimers());

const READY = { cuid: 'd1', name: 'q3.pdf', displayName: 'Q3 report', processingStatus: 'completed', indexedAt: '2026-12-01' };
const INDEXING = { cuid: 'd2', name: 'deck.pptx', processingStatus: 'completed' };

describe('UploadsPanel', () => {
  it('shows an upload of three files step by step, reloading after each file and hiding the line after the last', async () => {
    const upload = deferred();
    const bridge = installFakeBridge()
      .on('documents_list', { documents: [READY] })
      .on('plugin:dialog|open', ['/tmp/a.pdf', '/tmp/b.txt', '/tmp/c.csv'])
      .on('documents_upload', () => upload.promise);
    render(<UploadsPanel projectUuid="p1" selectedCuid={null} onSelect={() => undefined} />);
    await screen.findByText('Q3 report');
    await waitFor(() => expect(bridge.listenerCount('document:upload-progress')).toBe(1));
    fireEvent.click(screen.getByRole('button', { name: 'Add' }));
    await waitFor(() => expect(bridge.commands()).toContain('documents_upload'));
    expect(bridge.calls.find((c) => c.cmd === 'plugin:dialog|open')?.args).toEqual({
      options: { multiple: true, filters: [{ name: 'PDF, Word, Excel, PowerPoint, TXT, CSV', extensions: ['pdf', 'docx', 'xls', 'xlsx', 'pptx', 'txt', 'csv'] }] },
    });

    const names = ['a.pdf', 'b.txt', 'c.csv'];
    const lists = () => bridge.calls.filter((c) => c.cmd === 'documents_list').length;
    for (let index = 0; index < 3; index += 1) {
      const step = (phase: string) => ({ path: `/tmp/${names[index]}`, name: names[index], phase, index, total: 3, error: null, document: null });
      for (const [phase, line] of [
        ['reading', `Reading ${names[index]} (${index + 1}/3)`],
        ['uploading', `Uploading ${names[index]} (${index + 1}/3)`],
        ['finalizing', `Saving ${names[index]} (${index + 1}/3)`],
      ]) {
        emit(bridge, 'document:upload-progress', step(phase));
        expect(screen.getByText(line)).toBeTruthy();
        expect((screen.getByRole('button', { name: 'Add' }) as HTMLButtonElement).disabled).toBe(true);
      }
      const before = lists();
      emit(bridge, 'document:upload-progress', step('done'));
      expect(lists()).toBe(before + 1);
      if (index < 2) expect(screen.getByText(`Saving ${names[index]} (${index + 1}/3)`)).toBeTruthy();
    }
    expect(screen.queryByText(/\(3\/3\)/)).toBeNull();
    await act(async () => upload.resolve({ uploaded: [{}], failures: [{ name: 'b.txt', error: 'S3 rejected the upload (403)' }, { name: 'c.csv', error: 'Upload failed: reset' }] }));
    await screen.findByText(/b\.txt: S3 rejected the upload \(403\)\s+c\.csv: Upload failed: reset/);
  });

  it('an older list answer never replaces a newer one', async () => {
    const first = deferred();
    const second = deferred();
    const answers = [first, second];
    const bridge = installFakeBridge()
      .on('documents_list', () => answers.shift()!.promise)
      .on('plugin:dialog|open', null);
    render(<UploadsPanel projectUuid="p1" selectedCuid={null} onSelect={() => undefined} />);
    fireEvent.click(screen.getByRole('button', { name: 'Add' }));
    await waitFor(() => expect(bridge.calls.filter((c) => c.cmd === 'documents_list')).toHaveLength(2));
    expect(bridge.commands()).not.toContain('documents_upload');
    await act(async () => second.resolve({ documents: [READY] }));
    await act(async () => first.resolve({ documents: [INDEXING] }));
    expect(screen.getByText('Q3 report')).toBeTruthy();
    expect(screen.queryByText('deck.pptx')).toBeNull();
  });

  it('polls every 5 s while a document is busy and stops once none is', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const list = [{ documents: [INDEXING] }, { documents: [INDEXING] }, { documents: [{ ...INDEXING, indexedAt: '2026-12-02' }] }];
    const bridge = installFakeBridge().on('documents_list', () => list.shift() ?? { documents: [READY] });
    render(<UploadsPanel projectUuid="p1" selectedCuid={null} onSelect={() => undefined} />);
    await screen.findByText('Indexing');
    const count = () => bridge.calls.filter((c) => c.cmd === 'documents_list').length;
    await act(async () => vi.advanceTimersByTimeAsync(5000));
    expect(count()).toBe(2);
    await act(async () => vi.advanceTimersByTimeAsync(5000));
    expect(count()).toBe(3);
    await waitFor(() => expect(screen.queryByText('Indexing')).toBeNull());
    await act(async () => vi.advanceTimersByTimeAsync(15000));
    expect(count()).toBe(3);
  });

  it('closes the open summary before removing its document, and names the failure', async () => {
    const onSelect = vi.fn();
    const bridge = installFakeBridge()
      .on('documents_list', { documents: [READY] })
      .on('documents_remove', () => {
        expect(onSelect).toHaveBeenCalledWith(null);
        return Promise.reject('/v1/documents/remove returned 500 Internal Server Error: {}');
      });
    render(<UploadsPanel projectUuid="p1" selectedCuid="d1" onSelect={onSelect} />);
    await screen.findByText('Q3 report');
    fireEvent.click(screen.getByRole('button', { name: 'Remove q3.pdf' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Remove document' }));
    await screen.findByText('Could not remove q3.pdf: /v1/documents/remove returned 500 Internal Server Error: {}');
    expect(bridge.commands()).toContain('documents_remove');
  });

  it('removes a document by keyboard and leaves the focus on the list, not on the page', async () => {
    const user = userEvent.setup();
    let documents = [READY];
    installFakeBridge()
      .on('documents_list', () => ({ documents }))
      .on('documents_remove', () => {
        documents = [];
        return null;
      });
    render(<UploadsPanel projectUuid="p1" selectedCuid={null} onSelect={() => undefined} />);
    (await screen.findByRole('button', { name: 'Remove q3.pdf' })).focus();
    await user.keyboard('{Enter}');
    await screen.findByRole('alertdialog', { name: 'Remove this document?' });
    await user.tab();
    await user.keyboard('{Enter}');
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Remove q3.pdf' })).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText('Uploads', { selector: '[tabindex="0"]' })));
  });
});

describe('DocumentSummaryView', () => {
  it('says why a download failed, and where a later one saved the file', async () => {
    const answers: (() => Promise<unknown>)[] = [
      () => Promise.reject('disk full'),
      () => Promise.resolve('/home/ann/Downloads/Q3 report.pdf'),
    ];
    const bridge = installFakeBridge()
      .on('documents_get', { document: { ...READY, summary: 'Margins *held*.' } })
      .on('documents_download', () => answers.shift()!());
    render(<DocumentSummaryView projectUuid="p1" documentCuid="d1" onBack={() => undefined} />);
    await screen.findByText('held');
    fireEvent.click(screen.getByRole('button', { name: 'Download' }));
    await screen.findByText('disk full');
    fireEvent.click(screen.getByRole('button', { name: 'Download' }));
    await screen.findByText('Saved to Downloads/Q3 report.pdf');
    expect(screen.queryByText('disk full')).toBeNull();
    expect(bridge.calls.find((c) => c.cmd === 'documents_download')?.args).toEqual({ projectUuid: 'p1', cuid: 'd1', fileName: 'Q3 report' });
  });
});

describe('DocumentsPanel', () => {
  const ARTIFACTS = [
    { cuid: 'a1', title: 'Memo', status: 'failed' },
    { cuid: 'a2', title: 'Brief', status: 'generating' },
  ];

  it('names the section being written, refuses a second retry while one runs, and filters by artifact', async () => {
    const generation = deferred();
    const bridge = installFakeBridge()
      .on('artifacts_list', { artifacts: ARTIFACTS })
      .on('project_reports', { items: [{ status: 'complete' }] })
      .on('documents_list', { documents: [] })
      .on('artifact_generate', () => generation.promise);
    render(<DocumentsPanel projectUuid="p1" selectedCuid={null} onOpen={() => undefined} onGone={() => undefined} />);
    await screen.findByText('Memo');
    await waitFor(() => expect((screen.getByRole('button', { name: 'New' }) as HTMLButtonElement).disabled).toBe(false));
    await waitFor(() => expect(bridge.listenerCount('artifact:progress')).toBe(1));
    emit(bridge, 'artifact:progress', { event: 'section', key: 'market-size', artifactCuid: 'a2' });
    expect(screen.getByText('Writing market size…')).toBeTruthy();

    const retry = screen.getByRole('button', { name: 'Try the unfinished sections again' });
    fireEvent.click(retry);
    fireEvent.click(retry);
    await waitFor(() => expect(bridge.calls.filter((c) => c.cmd === 'artifact_generate')).toHaveLength(1));
    expect(screen.getAllByText('Writing…')).toHaveLength(1);
    await act(async () => generation.reject('The document could not be written'));
    await screen.findByText('The document could not be written');
  });

  it('stays locked without a finished report or an upload, and closes an open artifact missing from the list', async () => {
    const onGone = vi.fn();
    installFakeBridge()
      .on('artifacts_list', { artifacts: [] })
      .on('project_reports', { items: [{ status: 'running' }] })
      .on('documents_list', { documents: [] });
    render(<DocumentsPanel projectUuid="p1" selectedCuid="a9" onOpen={() => undefined} onGone={onGone} />);
    await screen.findByText(/this section unlocks once a report has finished/);
    await waitFor(() => expect(onGone).toHaveBeenCalled());
    expect((screen.getByRole('button', { name: 'New' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('reloads on "project:document-created" for its own project only', async () => {
    const bridge = installFakeBridge()
      .on('artifacts_list', { artifacts: [] })
      .on('project_reports', { items: [] })
      .on('documents_list', { documents: [{}] });
    render(<DocumentsPanel projectUuid="p1" selectedCuid={null} onOpen={() => undefined} onGone={() => undefined} />);
    await screen.findByText("Memos, reports and briefs written from this project's own material.");
    const count = () => bridge.calls.filter((c) => c.cmd === 'artifacts_list').length;
    const before = count();
    act(() => {
      window.dispatchEvent(new CustomEvent('project:document-created', { detail: 'p2' }));
    });
    expect(count()).toBe(before);
    act(() => {
      window.dispatchEvent(new CustomEvent('project:document-created', { detail: 'p1' }));
    });
    expect(count()).toBe(before + 1);
  });
});

// An action's outcome belongs to the project it was started in: the panels stay mounted while the
// user moves to another project, and a late answer must not show there.
describe('results after a project switch', () => {
  const ARTIFACT = { cuid: 'a1', title: 'Memo', status: 'partial' };

  it('an upload started in one project shows its failures there only; the progress line and Add stay every upload\'s', async () => {
    const bridge = installSlowBridge()
      .on('documents_list', ({ projectUuid }: Record<string, unknown>) => ({ documents: projectUuid === 'p1' ? [READY] : [] }))
      .on('plugin:dialog|open', ['/tmp/a.pdf'])
      .on('documents_upload', { uploaded: [], failures: [{ name: 'a.pdf', error: 'S3 rejected the upload (403)' }] })
      .hold('documents_upload');
    const { rerender } = render(<UploadsPanel projectUuid="p1" selectedCuid={null} onSelect={() => undefined} />);
    await screen.findByText('Q3 report');
    fireEvent.click(screen.getByRole('button', { name: 'Add' }));
    await waitFor(() => expect(bridge.heldCount('documents_upload')).toBe(1));
    emit(bridge, 'document:upload-progress', { path: '/tmp/a.pdf', name: 'a.pdf', phase: 'uploading', index: 0, total: 1, error: null, document: null });

    rerender(<UploadsPanel projectUuid="p2" selectedCuid={null} onSelect={() => undefined} />);
    await waitFor(() => expect(screen.queryByText('Q3 report')).toBeNull());
    expect(screen.getByText('Uploading a.pdf')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Add' }) as HTMLButtonElement).disabled).toBe(true);

    const lists = () => bridge.calls.filter((c) => c.cmd === 'documents_list').length;
    const before = lists();
    await act(async () => {
      bridge.release('documents_upload');
    });
    await waitFor(() => expect(lists()).toBe(before + 1));
    expect(bridge.calls.at(-1)?.args).toEqual({ projectUuid: 'p2' });
    expect(screen.queryByText('Uploading a.pdf')).toBeNull();
    expect(screen.queryByText(/S3 rejected/)).toBeNull();
    expect((screen.getByRole('button', { name: 'Add' }) as HTMLButtonElement).disabled).toBe(false);
    expect(screen.getByText(UPLOADS_NOTICE)).toBeTruthy();
  });

  it.each([
    ['a failed download', () => Promise.reject('disk full'), 'disk full'],
    ['a saved download', () => '/home/ann/Downloads/Q3 report.pdf', 'Saved to Downloads/Q3 report.pdf'],
  ])('%s of an upload shows in its own project only', async (_, answer, text) => {
    const bridge = installSlowBridge()
      .on('documents_list', { documents: [READY] })
      .on('documents_download', answer)
      .hold('documents_download');
    const { rerender } = render(<UploadsPanel projectUuid="p1" selectedCuid={null} onSelect={() => undefined} />);
    await screen.findByText('Q3 report');
    fireEvent.click(screen.getByRole('button', { name: 'Download q3.pdf' }));
    await waitFor(() => expect(bridge.heldCount('documents_download')).toBe(1));
    rerender(<UploadsPanel projectUuid="p2" selectedCuid={null} onSelect={() => undefined} />);
    await act(async () => {
      bridge.release('documents_download');
    });
    await waitFor(() => expect(bridge.calls.filter((c) => c.cmd === 'documents_list')).toHaveLength(2));
    await screen.findByText('Q3 report');
    expect(screen.queryByText(text)).toBeNull();

    // Back in the first project, its next download shows as before.
    rerender(<UploadsPanel projectUuid="p1" selectedCuid={null} onSelect={() => undefined} />);
    bridge.prompt('documents_download');
    fireEvent.click(await screen.findByRole('button', { name: 'Download q3.pdf' }));
    await screen.findByText(text);
  });

  it.each([
    ['copy', 'artifact_get', () => fireEvent.click(screen.getByRole('button', { name: 'Copy raw markdown' }))],
    ['retry', 'artifact_generate', () => fireEvent.click(screen.getByRole('button', { name: 'Try the unfinished sections again' }))],
    [
      'download',
      'artifact_export',
      async () => {
        fireEvent.keyDown(screen.getByRole('button', { name: 'Download as…' }), { key: 'Enter' });
        fireEvent.click(await screen.findByRole('menuitem', { name: 'Download Word' }));
      },
    ],
  ])('a failed %s of a document shows in its own project only', async (_, cmd, act_) => {
    const bridge = installSlowBridge()
      .on('artifacts_list', ({ projectUuid }: Record<string, unknown>) => ({ artifacts: projectUuid === 'p1' ? [ARTIFACT] : [] }))
      .on('project_reports', { items: [{ status: 'complete' }] })
      .on('documents_list', { documents: [] })
      .on(cmd, () => Promise.reject(`${cmd} failed: request failed: connection refused`))
      .hold(cmd);
    const panel = (projectUuid: string) => (
      <DocumentsPanel projectUuid={projectUuid} selectedCuid={null} onOpen={() => undefined} onGone={() => undefined} />
    );
    const { rerender } = render(panel('p1'));
    await screen.findByText('Memo');
    await act_();
    await waitFor(() => expect(bridge.heldCount(cmd)).toBe(1));
    rerender(panel('p2'));
    await screen.findByText("Memos, reports and briefs written from this project's own material.");
    await act(async () => {
      bridge.release(cmd);
    });
    await waitFor(() => expect(bridge.heldCount()).toBe(0));
    await act(async () => undefined);
    expect(screen.queryByText(/connection refused/)).toBeNull();

    rerender(panel('p1'));
    bridge.prompt(cmd);
    await screen.findByText('Memo');
    await act_();
    await screen.findByText(`${cmd} failed: request failed: connection refused`);
  });
});
