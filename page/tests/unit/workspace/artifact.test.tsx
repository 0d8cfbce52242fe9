import { describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { onPageEvent } from '../../../src/lib/pageEvents';
import { RunDialog } from '../../../src/research/RunDialog';
import { applyArtifactProgress, ArtifactView as ArtifactViewWith, type ArtifactViewProps } from '../../../src/workspace/ArtifactView';
import { BriefingChat } from '../../../src/workspace/BriefingChat';
import { deferred, installFakeBridge, type FakeBridge } from '../../support/fakeBridge';
import { findEnabledButton } from '../../support/queries';
import { installSlowBridge } from '../../support/slowBridge';

const emit = (bridge: FakeBridge, event: string, payload: unknown) => act(() => bridge.emit(event, payload));

// The artifact view as the workspace shows it, with the research feature's own run dialog.
const ArtifactView = (props: Omit<ArtifactViewProps, 'RunDialog'>) => <ArtifactViewWith {...props} RunDialog={RunDialog} />;

describe('BriefingChat', () => {
  const turns = (n: number) =>
    Array.from({ length: n }, (_, i) => ({ cuid: `b${i}`, role: i % 2 ? 'user' : 'assistant', content: `turn ${i}` }));

  function briefing(onWrite = vi.fn()) {
    return render(
      <BriefingChat projectUuid="p1" artifactCuid="a1" title="Memo" onBack={() => undefined} onWrite={onWrite} onAddResearch={() => undefined} />,
    );
  }
  const box = () => screen.getByRole('textbox', { name: 'Message' }) as HTMLTextAreaElement;
  const type = (text: string) => {
    fireEvent.change(box(), { target: { value: text } });
    fireEvent.keyDown(box(), { key: 'Enter' });
  };

  it('shows no error after a failed send whose exchange the service recorded', async () => {
    const histories = [{ turns: turns(1), opener: 'Hi?' }, { turns: turns(3), opener: 'Hi?' }];
    const bridge = installFakeBridge()
      .on('artifact_brief_history', () => histories.shift())
      .on('artifact_brief', () => Promise.reject('request failed: timed out'));
    briefing();
    await screen.findByText('turn 0');
    expect(screen.queryByText('Hi?')).toBeNull();
    type('Two pages please');
    await screen.findByText('turn 2');
    expect(screen.queryByText('request failed: timed out')).toBeNull();
    expect(bridge.calls.filter((c) => c.cmd === 'artifact_brief_history')).toHaveLength(2);
  });

  it('shows the failure when the reload brought nothing new, keeping the provisional turn when the reload failed', async () => {
    const histories: unknown[] = [{ turns: [], opener: 'What should it *decide*?' }, { turns: [], opener: null as string | null }];
    installFakeBridge()
      .on('artifact_brief_history', () => histories.shift() ?? Promise.reject('reload failed'))
      .on('artifact_brief', () => Promise.reject('request failed: timed out'));
    briefing();
    await screen.findByText('decide');
    type('   ');
    expect(box().value).toBe('   ');
    type('First try');
    await screen.findByText('request failed: timed out');
    type('Second try');
    await screen.findByText('Second try');
    await screen.findByText('request failed: timed out');
  });

  it('offers "Write it" with the section count, and research suggestions, until a later reply withdraws them', async () => {
    const replies = [
      { complete: true, sections: [1, 2, 3, 4, 5, 6], suggestions: [{ sku: 's1', name: 'Peer comparison', why: 'No peers', orderable: false, blockedReason: 'Finish the profile first' }] },
      { complete: false, sections: null, suggestions: [] },
    ];
    const onWrite = vi.fn();
    installFakeBridge()
      .on('artifact_brief_history', { turns: turns(1), opener: null })
      .on('artifact_brief', () => replies.shift());
    briefing(onWrite);
    await screen.findByText('turn 0');
    type('Go');
    await screen.findByText('Ready to write — 6 sections. You can keep talking to change it first.');
    const add = screen.getByRole('button', { name: 'Add' }) as HTMLButtonElement;
    expect(add.disabled).toBe(true);
    expect(add.parentElement?.title).toBe('Finish the profile first');
    fireEvent.click(screen.getByRole('button', { name: 'Write it' }));
    expect(onWrite).toHaveBeenCalled();
    type('Actually, wait');
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Write it' })).toBeNull());
    expect(screen.queryByText('Research that would fill the gaps')).toBeNull();
  });
});

describe('artifact progress', () => {
  it.each([
    ['delta', { artifactCuid: 'a1', key: 's1', markdown: 'more' }, 'before more', false],
    ['delta', { artifactCuid: 'a1', key: 's1' }, 'before ', false],
    ['delta', { artifactCuid: 'a1', markdown: 'no key' }, 'before ', false],
    ['delta', { artifactCuid: 'a2', key: 's1', markdown: 'other' }, 'before ', false],
    ['section', { artifactCuid: 'a1', key: 's1' }, 'before ', false],
    ['section-done', { artifactCuid: 'a1', key: 's1' }, 'before ', true], // kept until the stored text loads
    ['section-done', { artifactCuid: 'a1' }, 'before ', true],
    ['section-done', { artifactCuid: 'a2', key: 's1' }, 'before ', false],
  ])('%s %j', (event, payload, text, reload) => {
    const result = applyArtifactProgress(new Map([['s1', 'before ']]), 'a1', event, payload);
    expect(result.streamed.get('s1')).toBe(text);
    expect(result.reload).toBe(reload);
  });
});

describe('ArtifactView', () => {
  const ARTIFACT = (status: string, sections: object[] = [{ key: 's1', title: 'Thesis', status: 'pending', markdown: null }]) => ({
    cuid: 'a1',
    title: 'Memo',
    status,
    showCitations: false,
    sections,
  });

  it('writes after "Write it": "Writing" at once, the stream of its own artifact, and no "Writing" left after an out-of-order reload', async () => {
    const generation = deferred();
    const gets: ReturnType<typeof deferred>[] = [];
    const bridge = installFakeBridge()
      .on('artifact_get', () => {
        if (gets.length === 0) {
          gets.push(deferred());
          return Promise.resolve({ artifact: ARTIFACT('briefing') });
        }
        const d = deferred();
        gets.push(d);
        return d.promise;
      })
      .on('artifact_brief_history', { turns: [], opener: 'What for?' })
      .on('artifact_brief', { complete: true, sections: null, suggestions: [] })
      .on('artifact_generate', () => generation.promise);
    render(<ArtifactView projectUuid="p1" artifactCuid="a1" onBack={() => undefined} onGone={() => undefined} />);
    await screen.findByText('What for?');
    fireEvent.change(screen.getByRole('textbox', { name: 'Message' }), { target: { value: 'Go' } });
    fireEvent.keyDown(screen.getByRole('textbox', { name: 'Message' }), { key: 'Enter' });
    fireEvent.click(await screen.findByRole('button', { name: 'Write it' }));
    await screen.findByText('Writing');
    expect(screen.getByText('Waiting')).toBeTruthy();
    await waitFor(() => expect(bridge.listenerCount('artifact:progress')).toBe(1));

    emit(bridge, 'artifact:progress', { event: 'delta', key: 's1', markdown: 'Growth ', artifactCuid: 'a1' });
    emit(bridge, 'artifact:progress', { event: 'delta', key: 's1', markdown: 'is steady.', artifactCuid: 'a1' });
    emit(bridge, 'artifact:progress', { event: 'delta', key: 's1', markdown: 'FOREIGN', artifactCuid: 'a9' });
    await screen.findByText('Growth is steady.');
    expect(screen.queryByText(/FOREIGN/)).toBeNull();

    // section-done starts a reload; the generation ends and starts another; the first answers last.
    emit(bridge, 'artifact:progress', { event: 'section-done', key: 's1', artifactCuid: 'a1' });
    await act(async () => generation.resolve({ artifact: { cuid: 'a1' } }));
    await waitFor(() => expect(gets).toHaveLength(3));
    await act(async () => gets[2].resolve({ artifact: ARTIFACT('complete', [{ key: 's1', title: 'Thesis', status: 'done', markdown: 'Stored text.' }]) }));
    await act(async () => gets[1].resolve({ artifact: ARTIFACT('generating') }));
    await screen.findByText('Stored text.');
    expect(screen.queryByText('Writing')).toBeNull();
  });

  it('reloads slower than the sections still show each finished section as its reload lands', async () => {
    vi.useFakeTimers();
    try {
      const keys = ['s1', 's2', 's3'];
      const stored = new Map<string, string>();
      const bridge = installSlowBridge()
        .on('artifact_get', () => ({
          artifact: ARTIFACT(
            'generating',
            keys.map((key) => ({ key, title: `Title ${key}`, status: 'pending', markdown: stored.get(key) ?? null })),
          ),
        }))
        .delay('artifact_get', (_args, nth) => (nth === 0 ? 0 : 3_000));
      render(<ArtifactView projectUuid="p1" artifactCuid="a1" onBack={() => undefined} onGone={() => undefined} />);
      await act(() => vi.advanceTimersByTimeAsync(0));
      expect(screen.getAllByText('Waiting')).toHaveLength(3);
      // A section is finished every second; each one's reload answers three seconds after it.
      for (const key of keys) {
        emit(bridge, 'artifact:progress', { event: 'delta', key, markdown: `Streaming ${key}`, artifactCuid: 'a1' });
        stored.set(key, `Stored ${key}.`);
        emit(bridge, 'artifact:progress', { event: 'section-done', key, artifactCuid: 'a1' });
        await act(() => vi.advanceTimersByTimeAsync(1_000));
      }
      await act(() => vi.advanceTimersByTimeAsync(0));
      // The first reload landed while the later ones are out; a finished section keeps its streamed
      // text until its stored text arrives, never falling back to "Waiting".
      expect(screen.getByText('Stored s1.')).toBeTruthy();
      expect(screen.queryByText('Streaming s1')).toBeNull();
      expect(screen.getByText('Streaming s2')).toBeTruthy();
      expect(screen.queryByText('Waiting')).toBeNull();
      await act(() => vi.advanceTimersByTimeAsync(1_000));
      expect(screen.getByText('Stored s2.')).toBeTruthy();
      await act(() => vi.advanceTimersByTimeAsync(1_000));
      expect(screen.getByText('Stored s3.')).toBeTruthy();
      expect(screen.queryByText(/Streaming/)).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it('a generation ending after the view moved to another artifact changes nothing there', async () => {
    const generation = deferred();
    installFakeBridge()
        .on('artifact_get', ({ cuid }: Record<string, unknown>) => ({ artifact: { ...ARTIFACT(cuid === 'a1' ? 'briefing' : 'complete'), cuid, title: cuid === 'a1' ? 'Memo' : 'Other' } }))
      .on('artifact_brief_history', { turns: [], opener: 'What for?' })
      .on('artifact_brief', { complete: true, sections: null, suggestions: [] })
      .on('artifact_generate', () => generation.promise);
    const view = render(<ArtifactView projectUuid="p1" artifactCuid="a1" onBack={() => undefined} onGone={() => undefined} />);
    await screen.findByText('What for?');
    fireEvent.change(screen.getByRole('textbox', { name: 'Message' }), { target: { value: 'Go' } });
    fireEvent.keyDown(screen.getByRole('textbox', { name: 'Message' }), { key: 'Enter' });
    fireEvent.click(await screen.findByRole('button', { name: 'Write it' }));
    view.rerender(<ArtifactView projectUuid="p1" artifactCuid="a2" onBack={() => undefined} onGone={() => undefined} />);
    await screen.findByText('Other');
    await act(async () => generation.reject('The document could not be written'));
    expect(screen.queryByText('The document could not be written')).toBeNull();
    expect(screen.getByText('Other')).toBeTruthy();
  });

  it('closes on a not-found failure and shows any other', async () => {
    const onGone = vi.fn();
    installFakeBridge().on('artifact_get', () => Promise.reject('/v1/artifacts/get returned 404 Not Found: {"error":{"code":"NOT_FOUND"}}'));
    const view = render(<ArtifactView projectUuid="p1" artifactCuid="a1" onBack={() => undefined} onGone={onGone} />);
    await waitFor(() => expect(onGone).toHaveBeenCalled());
    view.unmount();
    installFakeBridge().on('artifact_get', () => Promise.reject('request failed: offline'));
    render(<ArtifactView projectUuid="p1" artifactCuid="a1" onBack={() => undefined} onGone={onGone} />);
    await screen.findByText('request failed: offline');
    expect(screen.getByRole('button', { name: 'Back to chat' })).toBeTruthy();
  });

  it('"Add" on a suggestion opens the run dialog here, under the document\'s title and the suggestion\'s sku', async () => {
    const bridge = installFakeBridge()
      .on('artifact_get', { artifact: ARTIFACT('briefing') })
      .on('artifact_brief_history', { turns: [{ cuid: 'b0', role: 'assistant', content: 'What for?' }], opener: null })
      .on('artifact_brief', {
        complete: false,
        sections: null,
        suggestions: [{ sku: 'peer-comparison', name: 'Peer comparison', why: 'No peers yet', orderable: true }],
      })
      .on('project_run_preflight', { orderable: true, fields: [] })
      .on('project_product_add', {})
      .on('project_run', { ok: true, products: [] });
    const requested: unknown[] = [];
    const started: unknown[] = [];
    const offRequested = onPageEvent('project:run-requested', (detail) => requested.push(detail));
    const offStarted = onPageEvent('project:research-started', (detail) => started.push(detail));
    render(<ArtifactView projectUuid="p1" artifactCuid="a1" onBack={() => undefined} onGone={() => undefined} />);
    await screen.findByText('What for?');
    fireEvent.change(screen.getByRole('textbox', { name: 'Message' }), { target: { value: 'Go' } });
    fireEvent.keyDown(screen.getByRole('textbox', { name: 'Message' }), { key: 'Enter' });
    fireEvent.click(await findEnabledButton('Add'));

    const dialog = await screen.findByRole('dialog', { name: 'Run peer-comparison?' });
    expect(within(dialog).getByText(/This researches Memo and produces a report/)).toBeTruthy();
    expect(requested).toEqual([]);
    fireEvent.click(await findEnabledButton(/Run Agent/));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(bridge.calls.find((c) => c.cmd === 'project_run')?.args).toEqual({ projectUuid: 'p1', sku: 'peer-comparison' });
    expect(started).toEqual(['p1']);
    expect(screen.getByText('What for?')).toBeTruthy();
    offRequested();
    offStarted();
  });

  it('shows sections by their state', async () => {
    installFakeBridge().on('artifact_get', {
      artifact: {
        cuid: 'a1',
        title: 'Memo',
        status: 'partial',
        showCitations: true,
        sections: [
          { key: 'a', title: 'A', status: 'failed', markdown: null, errorMessage: null, citations: [{ title: 'X' }] },
          { key: 'b', title: 'B', status: 'thin', gapNote: 'coverage_none', markdown: 'Some text', citations: [{ title: 'Q3' }, { title: 'Q3' }] },
        ],
      },
    });
    render(<ArtifactView projectUuid="p1" artifactCuid="a1" onBack={() => undefined} onGone={() => undefined} />);
    await screen.findByText('This section could not be written.');
    expect(screen.getByText(/not really about it/)).toBeTruthy();
    expect(screen.getAllByText('Q3')).toHaveLength(1);
    expect(screen.getByText('X')).toBeTruthy();
  });
});
