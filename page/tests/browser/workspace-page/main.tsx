// Test-only page (layout by inline styles: the style sheet only holds the classes the app uses): the project workspace with stand-in research views (?view=workspace), or a bare
// message scroller driven from the test through window.__scroller (?view=scroller), or the benchmark's
// plain reference (?view=plain).
import { StrictMode, useEffect, useState, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import '../../../src/styles.css';
import { MessageScroller, useMessageScroller } from '../../../src/lib/messageScroller/MessageScroller';
import type { ResearchViews } from '../../../src/lib/researchViews';
import { Toaster } from '../../../src/lib/ui/sonner';
import { ProjectWorkspace } from '../../../src/workspace/ProjectWorkspace';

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
};

const PROJECTS = [
  { uuid: 'p1', name: 'Northwind Logistics', subjectKind: 'company' },
  { uuid: 'p2', name: 'Globex Holdings', subjectKind: 'company' },
];

function WorkspacePage() {
  const [index, setIndex] = useState(0);
  (window as unknown as { __showProject: (i: number) => void }).__showProject = setIndex;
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

const view = new URLSearchParams(location.search).get('view');
createRoot(document.getElementById('root')!).render(
  <StrictMode>{view === 'scroller' ? <ScrollerPage /> : view === 'plain' ? <PlainPage /> : <WorkspacePage />}</StrictMode>,
);
