// The project chat: the conversation with the project's reports and documents, the answer growing
// while the service writes it, and the empty states that depend on the project's research.
import { ArrowUpIcon, FileUpIcon, SparklesIcon, XIcon } from 'lucide-react';
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type KeyboardEvent,
  type ReactNode,
} from 'react';
import { afterPaint } from '../lib/afterPaint';
import { errorText } from '../lib/bridge';
import { warmMarkdownView } from '../lib/markdownWarmUp';
import { MessageScroller } from '../lib/messageScroller/MessageScroller';
import { projectChatHistory, projectProductRemove, projectProducts, projectReports, projectRun } from '../lib/nativeApi';
import { onPageEvent, sendPageEvent } from '../lib/pageEvents';
import { reportItemInProgress } from '../lib/researchRecords';
import type { Project } from '../lib/types';
import { Button } from '../lib/ui/button';
import { ErrorLine } from '../lib/ui/error-line';
import { useLatestLoad } from '../lib/useLatestLoad';
import { chatSendFailure, chatSendOwner, chatSendSnapshot, onChatSendEnd, sendProjectChat, subscribeChatSend } from './chatSend';
import { ChatTurnItem } from './ChatTurnItem';
import { failureLines } from './format';
import { PendingAnswer } from './PendingAnswer';
import { pickAndUploadDocuments } from './pickAndUploadDocuments';
import { isRunnable, RunAllDialog } from './RunAllDialog';
import { Spinner } from './Spinner';
import { useRenderedTurns } from './renderedTurns';
import { useNewestFirst } from './useNewestFirst';
import type { StartedDocument } from './SuggestedDocument';
import type { ChatTurn, ProjectProduct, ReportItem } from './types';

export interface ProjectChatProps {
  project: Project;
  onOpenDocument?: (cuid: string) => void;
  onOpenReport?: (report: ReportItem) => void;
  onOpenArtifact?: (cuid: string) => void;
}

const PRODUCTS_POLL_MS = 6000;
const ALWAYS_LAID_OUT = '[content-visibility:visible]';
export const BUSY_ELSEWHERE = 'Another project’s answer is still being written — you can send once it is done.';

export function ProjectChat({ project, onOpenDocument, onOpenReport, onOpenArtifact }: ProjectChatProps) {
  const uuid = project.uuid ?? '';
  const name = project.name ?? '';
  const [turns, setTurns] = useState<ChatTurn[]>([]);
  const [draft, setDraft] = useState('');
  const [sendError, setSendError] = useState<string | null>(null);
  const [products, setProducts] = useState<ProjectProduct[]>([]);
  const [reportsBySku, setReportsBySku] = useState<Map<string, ReportItem>>(new Map());
  const [researchStarted, setResearchStarted] = useState(false);
  const [runOpen, setRunOpen] = useState(false);
  const [runBusy, setRunBusy] = useState(false);
  const [runError, setRunError] = useState<string | null>(null);
  const [removing, setRemoving] = useState<string | null>(null);
  const [uploading, setUploading] = useState(false);
  const [uploadError, setUploadError] = useState<string | null>(null);
  const [startedDocs, setStartedDocs] = useState<Map<string, StartedDocument>>(new Map());
  const currentProject = useRef(uuid);
  currentProject.current = uuid;
  const isCurrent = useCallback((projectUuid: string) => currentProject.current === projectUuid, []);

  const send = useSyncExternalStore(subscribeChatSend, chatSendOwner, chatSendOwner);
  const sendingHere = send !== null && send.projectUuid === uuid;
  const busyElsewhere = send !== null && !sendingHere;
  // The question being sent shows after the turns until the send's end puts the stored history in place.
  const question = sendingHere ? send.question : null;
  // A long history shows its newest turns first and the earlier ones just after (useNewestFirst).
  const renderedTurnList = useNewestFirst(turns);
  const shownTurns = useMemo(
    () => (question ? [...renderedTurnList, question] : renderedTurnList),
    [renderedTurnList, question],
  );
  // The newest exchange (the last question and what follows it) is always laid out. WebKit gives a new
  // item that may skip its content a placeholder height until the next frame, so the stored copies that
  // end a send would shrink the content under the reader, who is at that exchange, for a frame.
  let newestExchange = shownTurns.length - 1;
  while (newestExchange > 0 && shownTurns[newestExchange].role !== 'user') newestExchange -= 1;
  const laidOut = (index: number) => (index >= newestExchange ? ALWAYS_LAID_OUT : undefined);

  // The composer grows with its text up to 10rem (engines without field-sizing included), measured
  // again when its width changes (the split being dragged, the first layout of the panels).
  const composerRef = useRef<HTMLTextAreaElement | null>(null);
  const fitComposer = useCallback(() => {
    const box = composerRef.current;
    if (!box) return;
    box.style.height = 'auto';
    box.style.height = `${Math.min(box.scrollHeight, 160)}px`;
  }, []);
  useLayoutEffect(fitComposer, [draft, fitComposer]);
  // A first answer streams into a page that may not have rendered Markdown yet.
  useEffect(() => afterPaint(warmMarkdownView), []);
  useEffect(() => {
    const box = composerRef.current;
    if (!box || typeof ResizeObserver === 'undefined') return;
    let width = box.clientWidth;
    const observer = new ResizeObserver(() => {
      if (box.clientWidth === width) return;
      width = box.clientWidth;
      fitComposer();
    });
    observer.observe(box);
    return () => observer.disconnect();
  }, [fitComposer]);

  const historyLoad = useLatestLoad();
  const researchLoad = useLatestLoad();

  const loadHistory = useCallback(
    (projectUuid: string) =>
      historyLoad.run(() => projectChatHistory(projectUuid), {
        onValue: (answer) => {
          const list = (answer as { turns?: ChatTurn[] } | null)?.turns;
          if (currentProject.current === projectUuid && Array.isArray(list)) setTurns(list);
        },
      }),
    [historyLoad],
  );

  const loadResearch = useCallback(
    (projectUuid: string) =>
      researchLoad.run(() => Promise.allSettled([projectProducts(projectUuid), projectReports(projectUuid)]), {
        onValue: ([productsAnswer, reportsAnswer]) => {
          if (currentProject.current !== projectUuid) return;
          if (productsAnswer.status === 'fulfilled') {
            const list = (productsAnswer.value as { products?: ProjectProduct[] } | null)?.products;
            if (Array.isArray(list)) setProducts(list);
          }
          if (reportsAnswer.status === 'fulfilled') {
            const items = (reportsAnswer.value as { items?: ReportItem[] } | null)?.items;
            if (Array.isArray(items)) setReportsBySku(new Map(items.map((item) => [item.sku, item])));
          }
        },
      }),
    [researchLoad],
  );

  // Showing a project: its history, products and reports. Nothing of the previous project stays on
  // screen meanwhile (its turns or products would read as this project's).
  useEffect(() => {
    setTurns([]);
    setProducts([]);
    setReportsBySku(new Map());
    setResearchStarted(false);
    setSendError(chatSendFailure(uuid));
    setUploadError(null);
    setRunOpen(false);
    loadHistory(uuid);
    loadResearch(uuid);
  }, [uuid, loadHistory, loadResearch]);

  // The end of a send reaches whichever chat shows its project then (the one that sent it may have been
  // covered by a document meanwhile). The reloaded history is newer than any load still out.
  useEffect(
    () =>
      onChatSendEnd((end) => {
        if (end.projectUuid !== currentProject.current) return;
        if (end.error !== null) {
          setTurns((list) => [...list, end.question]);
          setSendError(end.error);
          return;
        }
        historyLoad.cancel();
        const reloaded = end.turns;
        const answer = end.answer;
        setTurns((list) => reloaded ?? [...list, end.question, ...(answer ? [answer] : [])]);
      }),
    [historyLoad],
  );

  useEffect(() => onPageEvent('project:research-started', (detail) => detail === uuid && loadResearch(uuid)), [uuid, loadResearch]);

  // Poll while a report is busy; the timer always calls the newest load.
  const anyBusy = useMemo(() => Array.from(reportsBySku.values()).some(reportItemInProgress), [reportsBySku]);
  const latestResearch = useRef(() => loadResearch(uuid));
  latestResearch.current = () => loadResearch(uuid);
  useEffect(() => {
    if (!anyBusy) return;
    const timer = setInterval(() => {
      if (!researchLoad.busy()) latestResearch.current();
    }, PRODUCTS_POLL_MS);
    return () => clearInterval(timer);
  }, [anyBusy, researchLoad]);

  const sendChatMessage = async () => {
    const text = draft.trim();
    if (!text || chatSendSnapshot() !== null) return;
    setSendError(null);
    setDraft('');
    const question: ChatTurn = {
      cuid: `local-${Date.now()}`,
      role: 'user',
      content: text,
      citations: [],
      model: null,
      retrievedCount: null,
      errorMessage: null,
      createdAt: new Date().toISOString(),
      recommendedProducts: [],
      suggestedDocument: null,
    };
    // Only another send in flight rejects, and the check above rules that out.
    await sendProjectChat(uuid, question).catch(() => undefined);
  };

  const onComposerKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      void sendChatMessage();
    }
  };

  const startResearch = async () => {
    const projectUuid = uuid;
    setRunBusy(true);
    setRunError(null);
    try {
      await projectRun(projectUuid);
      if (currentProject.current === projectUuid) {
        setResearchStarted(true);
        projectProducts(projectUuid).then(
          (answer) => {
            const list = (answer as { products?: ProjectProduct[] } | null)?.products;
            if (currentProject.current === projectUuid && Array.isArray(list)) setProducts(list);
          },
          () => undefined,
        );
        setRunOpen(false);
      }
      sendPageEvent('project:research-started', projectUuid);
    } catch (e) {
      if (currentProject.current === projectUuid) setRunError(errorText(e));
    } finally {
      setRunBusy(false);
    }
  };

  const removeProduct = async (product: ProjectProduct) => {
    const projectUuid = uuid;
    const before = products;
    setRemoving(product.cuid);
    setProducts((list) => list.filter((p) => p.cuid !== product.cuid));
    try {
      await projectProductRemove(projectUuid, product.cuid);
    } catch {
      if (currentProject.current === projectUuid) setProducts(before);
    } finally {
      setRemoving(null);
    }
  };

  const uploadDocuments = async () => {
    const projectUuid = uuid;
    setUploadError(null);
    setUploading(true);
    try {
      const result = await pickAndUploadDocuments(projectUuid);
      if (!result.cancelled && result.failures.length > 0 && currentProject.current === projectUuid)
        setUploadError(failureLines(result.failures));
    } catch (e) {
      if (currentProject.current === projectUuid) setUploadError(errorText(e));
    } finally {
      setUploading(false);
    }
  };

  // Answers are converted once per change of their content, not on each render: every streamed delta
  // renders the chat again, and the turns that did not change are skipped.
  const renderedTurns = useRenderedTurns(renderedTurnList);
  const recordStarted = useCallback(
    (turnCuid: string, doc: StartedDocument) => setStartedDocs((map) => new Map(map).set(turnCuid, doc)),
    [],
  );

  const runnable = products.filter(isRunnable);
  const completed = products.filter((p) => p.status === 'completed').length;
  const showConversation = shownTurns.length > 0 || sendingHere;

  let empty: ReactNode = null;
  if (!showConversation) {
    if (researchStarted || products.some((p) => p.status === 'running'))
      empty = (
        <ChatEmpty icon={<Spinner className="size-6" />} title="Research is running">
          <p className="m-0 whitespace-pre-line">
            {
              'This takes a few minutes. When it finishes, the findings appear under Research — each one cited back to a source — and you can ask questions of them here.\n\nIn the meantime, upload any documents you already hold. They are indexed into the same private database, so the research and your own files end up answerable together.'
            }
          </p>
          <Button variant="outline" disabled={uploading} onClick={uploadDocuments}>
            {uploading ? <Spinner /> : <FileUpIcon aria-hidden="true" />}
            Upload documents
          </Button>
          <ErrorLine className="text-center whitespace-pre-line">{uploadError}</ErrorLine>
        </ChatEmpty>
      );
    else if (completed > 0)
      empty = (
        <ChatEmpty
          icon={<SparklesIcon aria-hidden="true" className="size-6" />}
          title={completed === 1 ? 'The research is in' : `${completed} research reports are in`}
        >
          <p className="m-0">
            {`Open ${completed === 1 ? 'it' : 'them'} under Research to read the report, the findings behind it, and the independent audit. Or ask a question here — answers are drawn from this project's own research and documents, and cited back to them.`}
          </p>
        </ChatEmpty>
      );
    else
      empty = (
        <ChatEmpty icon={<SparklesIcon aria-hidden="true" className="size-6" />} title={`How can I help with ${name}?`}>
          <p className="m-0">
            {products.length > 0
              ? "Ask a question, or run what's below — everything it produces lands in a private database belonging to this project alone, secure and searchable, and you can ask about it here."
              : "Ask a question, say what you're trying to find out, or add files you already hold — everything ends up in a private database belonging to this project alone, and every answer is drawn from it."}
          </p>
          {products.length > 0 && (
            <ul className="m-0 w-full list-none divide-y rounded-lg border p-0 text-left">
              {products.map((product) => (
                <li key={product.cuid} className="group/product flex items-center gap-2 px-3 py-2">
                  <div className="min-w-0 flex-1">
                    <div className="truncate text-sm font-medium">{product.name}</div>
                    {product.why && <div className="text-muted-foreground text-xs">{product.why}</div>}
                  </div>
                  {product.status === 'intended' && !researchStarted && (
                    <Button
                      variant="ghost"
                      size="icon-xs"
                      aria-label={`Remove ${product.name}`}
                      title="Remove from this project"
                      disabled={removing === product.cuid}
                      className="opacity-40 group-focus-within/product:opacity-100 group-hover/product:opacity-100"
                      onClick={() => removeProduct(product)}
                    >
                      {removing === product.cuid ? <Spinner className="size-3" /> : <XIcon aria-hidden="true" />}
                    </Button>
                  )}
                </li>
              ))}
            </ul>
          )}
          {runnable.length > 0 && (
            <Button
              onClick={() => {
                setRunError(null);
                setRunOpen(true);
              }}
            >
              <SparklesIcon aria-hidden="true" />
              Run research
            </Button>
          )}
          <ErrorLine className="text-center whitespace-pre-line">{uploadError}</ErrorLine>
        </ChatEmpty>
      );
  }

  const trimmed = draft.trim();
  return (
    <div className="flex h-full min-h-0 flex-col" data-slot="project-chat">
      <MessageScroller.Provider autoScroll defaultScrollPosition="last-anchor" scrollPreviousItemPeek={64}>
        <MessageScroller.Root className="min-h-0 flex-1">
          <MessageScroller.Viewport>
            <MessageScroller.Content className="gap-5 py-1 pr-3">
              {showConversation &&
                shownTurns.map((turn, index) => (
                  <ChatTurnItem
                    key={turn.cuid}
                    turn={turn}
                    className={laidOut(index)}
                    rendered={renderedTurns.get(turn.cuid)}
                    projectName={name}
                    projectUuid={uuid}
                    reportsBySku={reportsBySku}
                    started={startedDocs.get(turn.cuid)}
                    onStarted={recordStarted}
                    isCurrentProject={isCurrent}
                    onOpenDocument={onOpenDocument}
                    onOpenReport={onOpenReport}
                    onOpenArtifact={onOpenArtifact}
                  />
                ))}
              {sendingHere && (
                <MessageScroller.Item key="pending" messageId="pending" className={ALWAYS_LAID_OUT}>
                  <PendingAnswer projectName={name} onOpenDocument={onOpenDocument} />
                </MessageScroller.Item>
              )}
              <MessageScroller.ScrollToEndOnChange tick={`${shownTurns.length}`} />
            </MessageScroller.Content>
          </MessageScroller.Viewport>
          {!showConversation && <div className="absolute inset-0 overflow-y-auto">{empty}</div>}
          <MessageScroller.Button direction="end" />
        </MessageScroller.Root>
      </MessageScroller.Provider>

      <div className="flex flex-col gap-1.5 pt-3 pr-3">
        <ErrorLine className="whitespace-pre-line">{sendError}</ErrorLine>
        {busyElsewhere && (
          <p className="text-muted-foreground m-0 text-xs" data-slot="composer-busy">
            {BUSY_ELSEWHERE}
          </p>
        )}
        <div className="bg-card focus-within:border-ring relative flex items-end gap-2 rounded-xl border px-3 py-2 shadow-xs">
          <textarea
            ref={composerRef}
            rows={1}
            value={draft}
            placeholder={`Ask about ${name}…`}
            aria-label="Message"
            disabled={send !== null}
            onChange={(e) => setDraft(e.target.value)}
            onKeyDown={onComposerKey}
            className="placeholder:text-muted-foreground box-border max-h-40 min-h-6 flex-1 resize-none overflow-y-auto bg-transparent py-1 text-[15px] outline-none disabled:opacity-60"
          />
          <Button
            size="icon-sm"
            aria-label="Send"
            title={busyElsewhere ? BUSY_ELSEWHERE : undefined}
            disabled={!trimmed || send !== null}
            onClick={() => void sendChatMessage()}
            className="rounded-full"
          >
            {sendingHere ? <Spinner /> : <ArrowUpIcon aria-hidden="true" />}
          </Button>
        </div>
        <p className="text-muted-foreground m-0 text-center text-[11px]">
          Answers come only from this project’s own documents and research
        </p>
      </div>

      <RunAllDialog
        open={runOpen}
        onOpenChange={(open) => {
          if (!open && !runBusy) setRunOpen(false);
        }}
        projectName={name}
        products={products}
        busy={runBusy}
        error={runError}
        onStart={startResearch}
      />
    </div>
  );
}

function ChatEmpty({ icon, title, children }: { icon: ReactNode; title: string; children: ReactNode }) {
  return (
    <div className="text-muted-foreground mx-auto flex min-h-full max-w-lg flex-col items-center justify-center gap-4 px-6 py-10 text-center text-sm">
      <div className="text-primary">{icon}</div>
      <h2 className="text-foreground m-0 text-xl font-semibold tracking-tight">{title}</h2>
      {children}
    </div>
  );
}
