// Test-only page (layout by inline styles: the style sheet only holds the classes the app uses): the project workspace with stand-in research views (?view=workspace), or a bare
// message scroller driven from the test through window.__scroller (?view=scroller), or the benchmark's
// plain reference (?view=plain). For the chat benchmark: ?history=N gives the workspace's chat N real
// turns, and ?view=history-chat / ?view=history-plain show those turns, when window.__benchShow() is
// called, in the project chat or as the same HTML in a plain scrolling list.
import { StrictMode, useEffect, useState, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import '../../../src/styles.css';
import { MessageScroller, useMessageScroller } from '../../../src/lib/messageScroller/MessageScroller';
import type { ResearchViews } from '../../../src/lib/researchViews';
import { Toaster } from '../../../src/lib/ui/sonner';
import { renderMarkdown } from '../../../src/lib/markdown';
import { ProjectChat } from '../../../src/workspace/ProjectChat';
import { ProjectWorkspace } from '../../../src/workspace/ProjectWorkspace';
import type { ChatTurn } from '../../../src/workspace/types';
import { CHAT_ANSWERS } from '../../support/chatAnswers';

const research: ResearchViews = {
  ResearchPanel: ({ projectName }) => (
    <section className="flex h-full flex-col gap-2 px-1 py-3" aria-label="Research">
      <h2 className="text-muted-foreground m-0 text-[11px] font-semibold tracking-wider uppercase">Research</h2>
      <p className="text-muted-foreground m-0 text-xs">{`Reports of ${projectName}`}</p>
    </section>
  ),
  ReportReader: ({ reportUuid, onBack }) => (
    <div>
      <button onClick={onBack}>Back</button>
      <p>{`Report ${reportUuid}`}</p>
    </div>
  ),
  ComparableReportReader: ({ companyName, onBack }) => (
    <div>
      <button onClick={onBack}>Back</button>
      <p>{`Comparable ${companyName}`}</p>
    </div>
  ),
  RunDialog: ({ sku, projectName }) => (sku ? <p>{`Run ${sku} for ${projectName}`}</p> : null),
};

const PROJECTS = [
  { uuid: 'p1', name: 'Northwind Logistics', subjectKind: 'company' },
  { uuid: 'p2', name: 'Globex Holdings', subjectKind: 'company' },
];

// ---- real chat turns for the benchmark ------------------------------------------------------------

const params = new URLSearchParams(location.search);
const historyLength = Number(params.get('history') ?? '0');

/** `count` turns of a conversation: questions, and answers as the service writes them with their citations. */
function chatTurns(count: number): ChatTurn[] {
  return Array.from({ length: count }, (_, i) => {
    const answer = i % 2 === 1;
    const text = answer ? CHAT_ANSWERS[((i - 1) / 2) % CHAT_ANSWERS.length] : `Question ${i / 2 + 1}: how did margins develop?`;
    return {
      cuid: `turn-${i}`,
      role: answer ? 'assistant' : 'user',
      content: text,
      citations: answer
        ? [
            { documentCuid: `doc-${i % 7}`, title: 'Q3 report', citedText: 'Operating margin was **6.4%**.' },
            { documentCuid: null, title: 'Investor call', citedText: 'Pricing held through the quarter.' },
          ]
        : [],
      createdAt: '2026-03-02T10:00:00Z',
    };
  });
}

type FakeBridge = { answers: Record<string, unknown> } | undefined;
/** Answers the chat history with the page's turns, once the fake bridge is there. */
function answerHistory() {
  const fake = (window as unknown as { __fakeBridge: FakeBridge }).__fakeBridge;
  if (fake && historyLength > 0) fake.answers.project_chat_history = { value: { turns: chatTurns(historyLength) } };
}
answerHistory();

/** The first `count` tokens (words with their spacing) of real answers, one after another. */
(window as unknown as { __answerTokens: (count: number) => string[] }).__answerTokens = (count) => {
  const tokens: string[] = [];
  for (let i = 0; tokens.length < count; i += 1) tokens.push(...`${CHAT_ANSWERS[i % CHAT_ANSWERS.length]}\n`.match(/\s*\S+\s*?(?=\s|$)|\s+$/g)!);
  return tokens.slice(0, count);
};

/**
 * Notes, in ms after `since`, the first frame painted once the turn `id` is in the page, as
 * window[`key`]: the last turn (what the reader sees first) and the first (the whole history there).
 */
function markPaintedWhenShown(id: string, key: '__painted' | '__complete', since: number) {
  const painted = () =>
    requestAnimationFrame(() =>
      requestAnimationFrame(() => ((window as unknown as Record<string, number>)[key] = performance.now() - since)),
    );
  const shown = () => document.querySelector(`[data-bench-turn="${id}"], [data-message-id="${id}"]`);
  if (shown()) return painted();
  const observer = new MutationObserver(() => {
    if (!shown()) return;
    observer.disconnect();
    painted();
  });
  observer.observe(document.body, { childList: true, subtree: true });
}

/** The chat with the history, or the same HTML in a plain list, shown when the benchmark asks. */
function HistoryPage({ plain }: { plain: boolean }) {
  const [shown, setShown] = useState(false);
  (window as unknown as { __benchShow: () => void }).__benchShow = () => {
    answerHistory();
    const since = performance.now();
    markPaintedWhenShown(`turn-${historyLength - 1}`, '__painted', since);
    markPaintedWhenShown('turn-0', '__complete', since);
    setShown(true);
  };
  return (
    <div style={{ height: '100vh', width: 760, display: 'flex', flexDirection: 'column', padding: 16, boxSizing: 'border-box' }}>
      {shown && (plain ? <PlainHistory /> : <ProjectChat project={PROJECTS[0]} />)}
    </div>
  );
}

/** The reference: the same turns converted by the same pipeline, in a plain scrolling box. */
function PlainHistory() {
  const turns = chatTurns(historyLength);
  return (
    <div style={{ flex: 1, minHeight: 0, overflowY: 'auto', display: 'flex', flexDirection: 'column', gap: 20 }}>
      {turns.map((turn) =>
        turn.role === 'user' ? (
          <div key={turn.cuid} data-bench-turn={turn.cuid} className="bg-primary text-primary-foreground self-end rounded-2xl px-4 py-2">
            {turn.content}
          </div>
        ) : (
          <div key={turn.cuid} data-bench-turn={turn.cuid} className="md" dangerouslySetInnerHTML={{ __html: renderMarkdown(turn.content) }} />
        ),
      )}
    </div>
  );
}

function WorkspacePage() {
  const [index, setIndex] = useState(0);
  (window as unknown as { __showProject: (i: number) => void }).__showProject = (i: number) => {
    answerHistory();
    setIndex(i);
  };
  return (
    <div style={{ height: '100vh', display: 'flex', flexDirection: 'column' }}>
      <header className="border-b text-sm font-semibold" style={{ display: 'flex', alignItems: 'center', height: 44, padding: '0 20px' }}>
        <h1 style={{ font: 'inherit', margin: 0 }}>{PROJECTS[index].name}</h1>
      </header>
      {/* The frame's content column, as the app's root lays it out. */}
      <main className="content" style={{ flex: 1 }}>
        <ProjectWorkspace project={PROJECTS[index]} research={research} />
      </main>
      <Toaster />
    </div>
  );
}

// ---- the bare scroller ---------------------------------------------------------------

interface Message {
  id: string;
  anchor: boolean;
  height: number;
}

interface ScrollerDriver {
  append(count: number, options?: { anchor?: boolean; height?: number }): void;
  prepend(count: number, height?: number): void;
  grow(id: string, height: number): void;
  state(): { mode: string; scrollTop: number; spacer: number; maxScroll: number; clientHeight: number };
  messageTop(id: string): number;
}

let nextId = 0;

/** Notes, for the benchmark, when the first frame holding the content has been painted. */
function usePaintedMark() {
  useEffect(() => {
    requestAnimationFrame(() =>
      requestAnimationFrame(() => ((window as unknown as { __painted: number }).__painted = performance.now())),
    );
  }, []);
}

function Controls({ children }: { children: ReactNode }) {
  const scroller = useMessageScroller();
  (window as unknown as { __mode: () => string }).__mode = () => scroller.mode();
  return <>{children}</>;
}

function ScrollerPage() {
  usePaintedMark();
  const initial = Number(new URLSearchParams(location.search).get('messages') ?? '0');
  const [messages, setMessages] = useState<Message[]>(() =>
    Array.from({ length: initial }, (_, i) => ({ id: `m${nextId++}`, anchor: i % 2 === 0, height: 60 + ((i * 37) % 140) })),
  );
  const driver: ScrollerDriver = {
    append: (count, options = {}) =>
      setMessages((list) => [
        ...list,
        ...Array.from({ length: count }, () => ({
          id: `m${nextId++}`,
          anchor: options.anchor ?? false,
          height: options.height ?? 80,
        })),
      ]),
    prepend: (count, height = 90) =>
      setMessages((list) => [...Array.from({ length: count }, () => ({ id: `m${nextId++}`, anchor: false, height })), ...list]),
    grow: (id, height) => setMessages((list) => list.map((m) => (m.id === id ? { ...m, height } : m))),
    state: () => {
      const viewport = document.querySelector<HTMLElement>('[data-slot=message-scroller-viewport]')!;
      const spacer = document.querySelector<HTMLElement>('[data-message-scroller-spacer]')!;
      return {
        mode: (window as unknown as { __mode: () => string }).__mode(),
        scrollTop: viewport.scrollTop,
        spacer: spacer.hidden ? 0 : spacer.getBoundingClientRect().height,
        maxScroll: viewport.scrollHeight - viewport.clientHeight,
        clientHeight: viewport.clientHeight,
      };
    },
    messageTop: (id) => {
      const viewport = document.querySelector<HTMLElement>('[data-slot=message-scroller-viewport]')!;
      const item = document.querySelector<HTMLElement>(`[data-message-id="${id}"]`)!;
      return item.getBoundingClientRect().top - viewport.getBoundingClientRect().top;
    },
  };
  (window as unknown as { __scroller: ScrollerDriver }).__scroller = driver;
  (window as unknown as { __messages: Message[] }).__messages = messages;
  return (
    <div style={{ height: '100vh', display: 'flex', flexDirection: 'column', padding: 16, boxSizing: 'border-box' }}>
      <MessageScroller.Provider autoScroll defaultScrollPosition="last-anchor" scrollPreviousItemPeek={64}>
        <Controls>
          <MessageScroller.Root className="min-h-0 flex-1 rounded-lg border">
            <MessageScroller.Viewport>
              <MessageScroller.Content className="gap-5 py-1 pr-3">
                {messages.map((m) => (
                  <MessageScroller.Item key={m.id} messageId={m.id} scrollAnchor={m.anchor}>
                    <div
                      style={{ height: m.height }}
                      className={m.anchor ? 'bg-primary/15 rounded-lg p-2 text-sm' : 'bg-muted rounded-lg p-2 text-sm'}
                    >
                      {m.id}
                    </div>
                  </MessageScroller.Item>
                ))}
              </MessageScroller.Content>
            </MessageScroller.Viewport>
            <MessageScroller.Button direction="end" />
          </MessageScroller.Root>
        </Controls>
      </MessageScroller.Provider>
    </div>
  );
}

/** The benchmark's reference: the same history as plain blocks in a plain scrolling box. */
function PlainPage() {
  usePaintedMark();
  const count = Number(new URLSearchParams(location.search).get('messages') ?? '0');
  return (
    <div style={{ height: '100vh', display: 'flex', flexDirection: 'column', padding: 16, boxSizing: 'border-box' }}>
      <div style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
        {Array.from({ length: count }, (_, i) => (
          <div key={i} style={{ height: 60 + ((i * 37) % 140), marginBottom: 20 }} className={i % 2 === 0 ? 'bg-primary/15' : 'bg-muted'}>
            {`m${i}`}
          </div>
        ))}
      </div>
    </div>
  );
}

const view = params.get('view');
const start = () =>
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      {view === 'scroller' ? (
        <ScrollerPage />
      ) : view === 'plain' ? (
        <PlainPage />
      ) : view === 'history-chat' || view === 'history-plain' ? (
        <HistoryPage plain={view === 'history-plain'} />
      ) : (
        <WorkspacePage />
      )}
    </StrictMode>,
  );
// A driver without init scripts (WebKitWebDriver) installs the fake bridge after load: with ?awaitBridge
// the page waits for it, so the workspace's first loads reach it.
const awaitBridge = () => (window.__TAVLO_BRIDGE__ ? start() : setTimeout(awaitBridge, 20));
if (params.has('awaitBridge')) awaitBridge();
else start();
