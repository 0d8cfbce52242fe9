import { Profiler } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { deferred, installFakeBridge, type FakeBridge } from '../../support/fakeBridge';

// Count conversions: of the growing answer (each rendering of its stream), and of whole texts.
const conversions: { at: number; text: string }[] = [];
const streamRenders: { at: number; text: string }[] = [];
let slowRendering = 0; // ms of real time each rendering of the stream takes
const realClock = performance.now.bind(performance); // fake timers replace performance.now
vi.mock('../../../src/lib/markdown', async (importOriginal) => {
  const actual = await importOriginal<typeof import('../../../src/lib/markdown')>();
  return {
    ...actual,
    renderMarkdown: (text: string, options?: { breaks?: boolean }) => {
      conversions.push({ at: Date.now(), text });
      return actual.renderMarkdown(text, options);
    },
    createMarkdownStream: () => {
      const stream = actual.createMarkdownStream();
      return {
        ...stream,
        render: (text: string) => {
          streamRenders.push({ at: Date.now(), text });
          for (const started = realClock(); realClock() - started < slowRendering; ); // a long answer's conversion
          return stream.render(text);
        },
      };
    },
  };
});

const { useThrottledMarkdown } = await import('../../../src/workspace/useThrottledMarkdown');
const actualRender = (await vi.importActual<typeof import('../../../src/lib/markdown')>('../../../src/lib/markdown')).renderMarkdown;
const { ProjectChat, BUSY_ELSEWHERE } = await import('../../../src/workspace/ProjectChat');

beforeEach(() => {
  conversions.length = 0;
  streamRenders.length = 0;
});
afterEach(() => {
  vi.useRealTimers();
});

/** The hook on an element of its own, as the chat uses it. */
function ThrottledText({ text, onRendered }: { text: string; onRendered?: () => void }) {
  const into = useThrottledMarkdown(text, onRendered);
  return <div data-testid="answer" ref={into} />;
}

describe('the pending answer is converted at most every 120 ms', () => {
  it('deltas every 10 ms for a second render at most once per 120 ms, the first at once and the last complete', () => {
    vi.useFakeTimers({ now: 1_000_000 });
    let text = '';
    const view = render(<ThrottledText text={text} />);
    for (let i = 0; i < 100; i += 1) {
      text += i % 10 === 9 ? `w${i}\n\n` : `w${i} `;
      view.rerender(<ThrottledText text={text} />);
      if (i === 0) expect(streamRenders).toHaveLength(1);
      act(() => {
        vi.advanceTimersByTime(10);
      });
    }
    act(() => {
      vi.advanceTimersByTime(200);
    });
    expect(streamRenders.length).toBeGreaterThan(5);
    expect(streamRenders.length).toBeLessThanOrEqual(Math.ceil(1000 / 120) + 2);
    for (let i = 1; i < streamRenders.length; i += 1) expect(streamRenders[i].at - streamRenders[i - 1].at).toBeGreaterThanOrEqual(120);
    expect(streamRenders.at(-1)!.text).toBe(text);
    expect(screen.getByTestId('answer').innerHTML).toBe(actualRender(text));
  });

  it('keeps the interval at 120 ms however long a conversion takes', () => {
    vi.useFakeTimers({ now: 1_000_000 });
    slowRendering = 60;
    try {
      const view = render(<ThrottledText text="first" />);
      act(() => {
        vi.advanceTimersByTime(120);
      });
      view.rerender(<ThrottledText text="first second" />);
      expect(streamRenders.map((r) => r.text)).toEqual(['first', 'first second']);
      view.rerender(<ThrottledText text="first second third" />);
      act(() => {
        vi.advanceTimersByTime(120);
      });
      expect(streamRenders.map((r) => r.text)).toEqual(['first', 'first second', 'first second third']);
    } finally {
      slowRendering = 0;
    }
  });

  it('empties at once when the text goes', () => {
    const view = render(<ThrottledText text="hello" />);
    expect(screen.getByTestId('answer').textContent).toContain('hello');
    view.rerender(<ThrottledText text="" />);
    expect(screen.getByTestId('answer').innerHTML).toBe('');
  });
});

// ---- the chat view ----------------------------------------------------------------------------

const P1 = { uuid: 'p1', name: 'Northwind' };
const P2 = { uuid: 'p2', name: 'Globex' };
const TURN = (cuid: string, role: string, content: string) => ({ cuid, role, content, citations: [], createdAt: null });

function chatBridge(): FakeBridge {
  return installFakeBridge()
    .on('project_chat_history', ({ projectUuid }: Record<string, unknown>) => ({
      turns: projectUuid === 'p1' ? [TURN('t1', 'user', 'Hello?'), TURN('t2', 'assistant', 'Hi from **Northwind**.')] : [],
    }))
    .on('project_products', { products: [] })
    .on('project_reports', { items: [] });
}

const emit = (bridge: FakeBridge, event: string, payload: unknown) => act(() => bridge.emit(event, payload));
const composer = () => screen.getByRole('textbox', { name: 'Message' }) as HTMLTextAreaElement;

async function send(text: string) {
  fireEvent.change(composer(), { target: { value: text } });
  fireEvent.keyDown(composer(), { key: 'Enter' });
}

describe('ProjectChat', () => {
  it('runs the intended research after a confirmation that waits for the start and keeps its failure', async () => {
    const products = [
      { cuid: 'a', name: 'Company profile', status: 'intended' },
      { cuid: 'b', name: 'Peer comparison', status: 'failed' },
    ];
    const start = deferred();
    const bridge = chatBridge()
      .on('project_products', { products })
      .on('project_run', () => Promise.reject('request failed: offline'));
    render(<ProjectChat project={P2} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Run research' }));
    const dialog = screen.getByRole('alertdialog', { name: 'Start all 2 research agents?' });
    expect([...dialog.querySelectorAll('li')].map((li) => li.textContent)).toEqual(['Company profile', 'Peer comparison']);
    fireEvent.click(screen.getByRole('button', { name: 'Start all' }));
    expect((await screen.findByRole('alert')).textContent).toBe('That did not start: request failed: offline');
    expect(screen.getByRole('alertdialog')).toBeTruthy();

    bridge.on('project_run', () => start.promise);
    fireEvent.click(screen.getByRole('button', { name: 'Start all' }));
    await screen.findByRole('button', { name: 'Starting…' });
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    expect(screen.getByRole('alertdialog')).toBeTruthy(); // not dismissed while it starts
    await act(async () => start.resolve(null));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    expect(bridge.calls.filter((c) => c.cmd === 'project_run').map((c) => c.args)).toEqual([
      { projectUuid: 'p2', sku: null },
      { projectUuid: 'p2', sku: null },
    ]);
  });

  it('ignores chat events outside a send, streams its own and reloads the history after', async () => {
    const bridge = chatBridge();
    const answer = deferred();
    bridge.on('project_chat', () => answer.promise);
    render(<ProjectChat project={P1} />);
    await screen.findByText('Northwind', { selector: 'strong' });

    emit(bridge, 'project:chat-delta', { text: 'stray' });
    expect(screen.queryByText('stray')).toBeNull();

    await send('  Did margins hold?  ');
    await waitFor(() =>
      expect(bridge.calls.find((c) => c.cmd === 'project_chat')?.args).toEqual({ projectUuid: 'p1', message: 'Did margins hold?' }),
    );
    expect(screen.getByText('Did margins hold?')).toBeTruthy();
    await screen.findByText("Digging through Northwind's material…");
    await waitFor(() => expect(bridge.listenerCount('project:chat-delta')).toBe(1));
    emit(bridge, 'project:chat-retrieval', { passages: 2, documents: 1 });
    expect(screen.getByText('Found 2 passages — writing it up…')).toBeTruthy();
    emit(bridge, 'project:chat-delta', { text: 'Margins **held**.' });
    emit(bridge, 'project:chat-citation', { citation: { documentCuid: 'd1', title: 'Q3 report', citedText: 'EBIT 6.4%' } });
    await screen.findByText('held');
    expect(screen.getByText('Q3 report')).toBeTruthy();
    expect(composer().disabled).toBe(true);

    bridge.on('project_chat_history', { turns: [TURN('t1', 'user', 'Hello?'), TURN('t9', 'assistant', 'Stored answer.')] });
    await act(async () => answer.resolve({ turn: TURN('t8', 'assistant', 'Returned answer.') }));
    await screen.findByText('Stored answer.');
    expect(composer().disabled).toBe(false);
    expect(bridge.listenerCount('project:chat-delta')).toBe(0);
  });

  it('a streamed answer converts no cited passage of the history again', async () => {
    const citation = { documentCuid: 'd1', title: 'Q3 report', citedText: 'EBIT *6.4%*' };
    const answer = deferred();
    const bridge = chatBridge()
      .on('project_chat_history', {
        turns: [TURN('t1', 'user', 'Hello?'), { ...TURN('t2', 'assistant', 'Hi.'), citations: [citation] }],
      })
      .on('project_chat', () => answer.promise);
    render(<ProjectChat project={P1} />);
    await screen.findByText('Q3 report');
    const passageConversions = () => conversions.filter((c) => c.text === citation.citedText).length;
    await send('More?');
    try {
      await waitFor(() => expect(bridge.listenerCount('project:chat-delta')).toBe(1));
      const before = passageConversions();
      for (const word of ['Margins ', 'held ', 'up.']) emit(bridge, 'project:chat-delta', { text: word });
      await screen.findByText(/Margins held up\./);
      expect(passageConversions()).toBe(before);
    } finally {
      await act(async () => answer.reject('stopped')); // the page's one send ends before the next test
    }
  });

  it('a send converts no answer of the history, a delta renders the chat once, a reload converts only new turns', async () => {
    const history = [TURN('t1', 'user', 'Q1'), TURN('t2', 'assistant', 'First **answer**.'), TURN('t3', 'user', 'Q2'), TURN('t4', 'assistant', 'Second answer.')];
    const answer = deferred();
    const bridge = chatBridge()
      .on('project_chat_history', { turns: history })
      .on('project_chat', () => answer.promise);
    let commits = 0;
    render(
      <Profiler id="chat" onRender={() => (commits += 1)}>
        <ProjectChat project={P1} />
      </Profiler>,
    );
    await screen.findByText('Second answer.');
    const historyConversions = () => conversions.filter((c) => c.text !== '').map((c) => c.text);
    expect(historyConversions()).toEqual(['First **answer**.', 'Second answer.']);

    await send('Third?');
    await waitFor(() => expect(bridge.listenerCount('project:chat-delta')).toBe(1));
    expect(bridge.commands()).toContain('project_chat');
    expect(historyConversions()).toHaveLength(2);

    for (const word of ['Margins ', 'held.']) {
      await new Promise((r) => setTimeout(r, 130)); // past the interval, so this delta is rendered at once
      const before = commits;
      emit(bridge, 'project:chat-delta', { text: word });
      expect(commits - before).toBe(1);
    }
    await screen.findByText('Margins held.');

    bridge.on('project_chat_history', {
      turns: [...history.map((t) => ({ ...t, citations: [] })), TURN('t5', 'user', 'Third?'), TURN('t6', 'assistant', 'Third answer.')],
    });
    await act(async () => answer.resolve({ turn: TURN('t6', 'assistant', 'Third answer.') }));
    await screen.findByText('Third answer.');
    expect(historyConversions()).toEqual(['First **answer**.', 'Second answer.', 'Third answer.']);
  });

  it('keeps the user turn and shows the error when the chat fails; a blank draft is not sent', async () => {
    const bridge = chatBridge().on('project_chat', () => Promise.reject('the answer ended without a result'));
    render(<ProjectChat project={P1} />);
    await screen.findByText('Hello?');
    await send('   \n  ');
    expect(bridge.commands()).not.toContain('project_chat');
    await send('Why?');
    await screen.findByText('the answer ended without a result');
    expect(screen.getByText('Why?')).toBeTruthy();
    expect(composer().disabled).toBe(false);
  });

  it('keeps one send for the page: a project switch mid-send leaves the answer with its project', async () => {
    const bridge = chatBridge();
    const answer = deferred();
    bridge.on('project_chat', () => answer.promise);
    const view = render(<ProjectChat project={P1} />);
    await screen.findByText('Hello?');
    await send('First question');
    await waitFor(() => expect(bridge.listenerCount('project:chat-delta')).toBe(1));
    emit(bridge, 'project:chat-delta', { text: 'Words for Northwind. ' });
    await screen.findByText('Words for Northwind.');

    view.rerender(<ProjectChat project={P2} />);
    await screen.findByText('How can I help with Globex?');
    expect(screen.queryByText(/Words for Northwind/)).toBeNull();
    expect(composer().disabled).toBe(true);
    expect(screen.getByText(BUSY_ELSEWHERE)).toBeTruthy();
    await send('Second question');
    expect(bridge.calls.filter((c) => c.cmd === 'project_chat')).toHaveLength(1);
    emit(bridge, 'project:chat-delta', { text: 'more.' });
    expect(screen.queryByText(/more\./)).toBeNull();

    view.rerender(<ProjectChat project={P1} />);
    await screen.findByText('Words for Northwind. more.');
    await act(async () => answer.resolve({ turn: TURN('t3', 'assistant', 'Done.') }));
    await waitFor(() => expect(composer().disabled).toBe(false));
    expect(screen.queryByText(BUSY_ELSEWHERE)).toBeNull();
  });

  it('applies nothing of a send to the project shown when it ends', async () => {
    const bridge = chatBridge();
    const answer = deferred();
    bridge.on('project_chat', () => answer.promise);
    const view = render(<ProjectChat project={P1} />);
    await screen.findByText('Hello?');
    await send('Question');
    await waitFor(() => expect(bridge.commands()).toContain('project_chat'));
    view.rerender(<ProjectChat project={P2} />);
    await screen.findByText('How can I help with Globex?');
    const historyCalls = bridge.calls.filter((c) => c.cmd === 'project_chat_history').length;
    await act(async () => answer.reject('boom'));
    expect(screen.queryByText('boom')).toBeNull();
    expect(bridge.calls.filter((c) => c.cmd === 'project_chat_history').length).toBe(historyCalls);
    expect(composer().disabled).toBe(false);
  });

  it('renders service text as text', async () => {
    installFakeBridge()
      .on('project_chat_history', {
        turns: [
          TURN('t1', 'user', '<img src=x onerror=alert(1)>'),
          { ...TURN('t2', 'assistant', 'Answer <script>alert(1)</script>'), errorMessage: '<b>bad</b>' },
        ],
      })
      .on('project_products', { products: [] })
      .on('project_reports', { items: [] });
    const { container } = render(<ProjectChat project={P1} />);
    await screen.findByText('<img src=x onerror=alert(1)>');
    expect(screen.getByText('<b>bad</b>')).toBeTruthy();
    expect(container.querySelector('img, script')).toBeNull();
  });
});
