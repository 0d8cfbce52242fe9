import { useCallback, useEffect, useRef, useState } from 'react';
import { MessagesSquareIcon } from 'lucide-react';
import { errorText } from '../lib/bridge';
import * as nativeApi from '../lib/nativeApi';
import { MessageScroller } from '../lib/messageScroller/MessageScroller';
import { ConfirmDialog } from '../lib/ui/confirm-dialog';
import { useNativeEvent } from '../lib/useNativeEvent';
import { ActivityTrail } from './ActivityTrail';
import { AddAgentsDialog } from './AddAgentsDialog';
import { IntakeComposer } from './IntakeComposer';
import { IntakeEntry } from './IntakeEntry';
import {
  AUTO_ANSWER,
  MAX_AUTO_ANSWERS,
  briefCreate,
  companyCreate,
  companyHandOver,
  lastBrief,
  planFromReply,
  recommendationsOf,
  resolutionOutcome,
  transcriptOf,
  typedCreate,
  wantsAutoAnswer,
  withAgents,
  withoutAgent,
} from './intakeLogic';
import type {
  ActivityStep,
  Candidate,
  ConversationEntry,
  EntryContent,
  IntakeCreate,
  IntakePlan,
  InterviewReply,
  ResolveResult,
  ResolvedCompany,
} from './intakeTypes';

export interface IntakeConversationProps {
  /** Creates the project; resolves to whether it was created. */
  onCreate: (request: IntakeCreate) => Promise<boolean>;
  /** A create is in flight. */
  busy: boolean;
  /** The text of a failed create. */
  error: string | null;
  /** The conversation started over: a failed create's text belongs to the old one. */
  onStartOver?: () => void;
}

const NONE_OF_THESE = 'None of those — let me give you the website instead.';
const NOT_THIS_COMPANY = 'Understood — which company did you mean? Their website is the quickest way to put me right.';

interface Resolution {
  text: string;
  first: boolean;
  domain: string | null;
  selectedUuid?: string | null;
}

/** Thrown inside a turn whose conversation was started over meanwhile: its answers are dropped. */
class Superseded extends Error {}

/**
 * The conversation that turns what the user is deciding into a project plan: an interview with the
 * service, then for a company the live resolution of which company it is. Nothing is saved until
 * the user starts the project.
 */
export function IntakeConversation({ onCreate, busy, error, onStartOver }: IntakeConversationProps) {
  const [entries, setEntries] = useState<ConversationEntry[]>([]);
  const [input, setInput] = useState('');
  const [working, setWorking] = useState(false);
  const [phase, setPhase] = useState<'order' | 'company'>('order');
  const [plan, setPlan] = useState<IntakePlan | null>(null);
  const [placed, setPlaced] = useState(false);
  const [addOpen, setAddOpen] = useState(false);
  const [startOverOpen, setStartOverOpen] = useState(false);
  const [rootInput, setRootInput] = useState('');
  const [liveSteps, setLiveSteps] = useState<ActivityStep[]>([]);

  // What the turns read between awaits, kept beside the rendered state.
  const transcript = useRef<string[]>([]);
  const resolutionState = useRef<string | null>(null);
  const rootRef = useRef('');
  const planRef = useRef<IntakePlan | null>(null);
  const phaseRef = useRef<'order' | 'company'>('order');
  const workingRef = useRef(false);
  // Set before anything is awaited, so a second press of a start button in the same moment does nothing.
  const starting = useRef(false);
  const nextRow = useRef(0);
  const generation = useRef(0);
  const composer = useRef<HTMLTextAreaElement>(null);

  const append = useCallback((contents: EntryContent[]) => {
    if (contents.length === 0) return;
    const rows = contents.map((content) => ({ ...content, id: `row-${nextRow.current++}` }) as ConversationEntry);
    setEntries((current) => [...current, ...rows]);
  }, []);
  const holdPlan = (next: IntakePlan | null) => {
    planRef.current = next;
    setPlan(next);
  };
  const holdRoot = (text: string) => {
    rootRef.current = text;
    setRootInput(text);
  };
  const holdPhase = (next: 'order' | 'company') => {
    phaseRef.current = next;
    setPhase(next);
  };

  // Live activity of a running resolution, from the first display to the removal.
  useNativeEvent(nativeApi.listenEntityResolveActivity, (payload) => {
    if (payload !== null && typeof payload === 'object') setLiveSteps((steps) => [...steps, payload as ActivityStep]);
  });

  // The composer takes the focus when nothing is in flight.
  useEffect(() => {
    if (!working && !busy) composer.current?.focus();
  }, [working, busy]);

  const runTurn = async (step: (alive: () => void) => Promise<void>) => {
    if (workingRef.current) return;
    const mine = generation.current;
    const alive = () => {
      if (mine !== generation.current) throw new Superseded();
    };
    workingRef.current = true;
    setLiveSteps([]);
    setWorking(true);
    try {
      await step(alive);
    } catch (reason) {
      if (!(reason instanceof Superseded) && mine === generation.current)
        append([{ kind: 'error', text: errorText(reason) }]);
    } finally {
      if (mine === generation.current) {
        workingRef.current = false;
        setLiveSteps([]);
        setWorking(false);
      }
    }
  };

  const resolve = async ({ text, first, domain, selectedUuid }: Resolution, alive: () => void) => {
    const request = first
      ? { input: text, domain }
      : { input: rootRef.current, domain, answer: text, selectedUuid: selectedUuid ?? null, state: resolutionState.current };
    const result = (await nativeApi.resolveEntity(request)) as ResolveResult | null;
    alive();
    const outcome = resolutionOutcome(result);
    if (outcome.state !== undefined) resolutionState.current = outcome.state;
    append(outcome.entries);
  };

  const interview = async (message: string, alive: () => void) => {
    let reply = (await nativeApi.projectInterview(transcript.current, message)) as InterviewReply | null;
    alive();
    transcript.current = transcriptOf(reply);
    for (let n = 0; n < MAX_AUTO_ANSWERS && wantsAutoAnswer(reply); n += 1) {
      reply = (await nativeApi.projectInterview(transcript.current, AUTO_ANSWER)) as InterviewReply | null;
      alive();
      transcript.current = transcriptOf(reply);
    }
    if (!reply || reply.kind === 'question') {
      append([{ kind: 'agent', text: typeof reply?.text === 'string' ? reply.text : '' }]);
      return;
    }
    const next = planFromReply(reply);
    holdPlan(next);
    if (next.subjectKind === 'company') {
      append([{ kind: 'agent', text: companyHandOver(next) }]);
      holdPhase('company');
      holdRoot(next.subjectName);
      await resolve({ text: next.subjectName, first: true, domain: next.subjectDomain }, alive);
      return;
    }
    append([
      { kind: 'recommendation', projectTitle: next.projectTitle, recommendations: recommendationsOf(reply), brief: next.rationale },
    ]);
  };

  const send = (raw: string) => {
    const text = raw.trim();
    if (!text || workingRef.current) return;
    setInput('');
    append([{ kind: 'user', text }]);
    const domain = planRef.current?.subjectDomain ?? null;
    void runTurn(async (alive) => {
      if (phaseRef.current === 'order') return interview(text, alive);
      if (resolutionState.current === null) {
        holdRoot(text);
        return resolve({ text, first: true, domain }, alive);
      }
      return resolve({ text, first: false, domain }, alive);
    });
  };

  const pick = (candidate: Candidate) => {
    if (workingRef.current) return;
    const name = typeof candidate.name === 'string' ? candidate.name : '';
    append([{ kind: 'user', text: name }]);
    void runTurn((alive) =>
      resolve({ text: name, first: false, domain: candidate.website ?? null, selectedUuid: candidate.uuid ?? null }, alive),
    );
  };

  const noneOfThese = () => {
    if (workingRef.current) return;
    append([{ kind: 'user', text: NONE_OF_THESE }]);
    void runTurn((alive) => resolve({ text: NONE_OF_THESE, first: false, domain: null }, alive));
  };

  const rejectCompany = () => {
    append([{ kind: 'agent', text: NOT_THIS_COMPANY }]);
    composer.current?.focus();
  };

  const start = async (request: IntakeCreate, { returnOnFailure }: { returnOnFailure: boolean }) => {
    starting.current = true;
    setPlaced(true);
    try {
      const created = await onCreate(request);
      if (!created && returnOnFailure) setPlaced(false);
    } finally {
      starting.current = false;
    }
  };
  const startBrief = () => {
    const held = planRef.current;
    if (!held || starting.current || workingRef.current || busy) return;
    void start(briefCreate(held, lastBrief(entries)), { returnOnFailure: true });
  };
  const startCompany = (company: ResolvedCompany) => {
    const held = planRef.current;
    if (!held || starting.current || busy) return;
    void start(companyCreate(held, company, rootRef.current), { returnOnFailure: false });
  };
  const addTyped = () => {
    const held = planRef.current;
    if (!held || starting.current || busy) return;
    void start(typedCreate(held, rootRef.current), { returnOnFailure: false });
  };

  const startOver = () => {
    generation.current += 1;
    workingRef.current = false;
    transcript.current = [];
    resolutionState.current = null;
    holdRoot('');
    holdPlan(null);
    holdPhase('order');
    setEntries([]);
    setPlaced(false);
    setInput('');
    setLiveSteps([]);
    setWorking(false);
    setStartOverOpen(false);
    onStartOver?.();
    composer.current?.focus();
  };

  const placeholder =
    phase === 'company' ? 'Paste their website, or say which one you meant…' : entries.length === 0 ? 'How can I help?' : 'Say a bit more…';

  return (
    <div data-slot="intake-conversation" className="mx-auto flex min-h-0 w-full max-w-[760px] flex-1 flex-col">
      {entries.length === 0 && !working ? (
        <div className="flex flex-1 flex-col items-center justify-center gap-3 px-6 text-center">
          <span className="flex size-11 items-center justify-center rounded-xl bg-muted text-foreground">
            <MessagesSquareIcon className="size-5" aria-hidden="true" />
          </span>
          <h2 className="m-0 text-lg font-semibold">Let’s set up your research project</h2>
          <p className="m-0 max-w-md text-sm text-muted-foreground">
            Answer a few questions about what you’re deciding and what it concerns. Tavlo turns that into a specific set of
            research agents — yours to change or approve before anything runs.
          </p>
        </div>
      ) : (
        <MessageScroller.Provider autoScroll defaultScrollPosition="last-anchor" scrollPreviousItemPeek={64}>
          <MessageScroller.Root className="min-h-0 flex-1">
            <MessageScroller.Viewport>
              <MessageScroller.Content className="gap-5 px-1 pt-1 pb-6">
                {entries.map((entry) => (
                  <MessageScroller.Item key={entry.id} messageId={entry.id} scrollAnchor={entry.kind === 'user'}>
                    <IntakeEntry
                      entry={entry}
                      working={working}
                      creating={busy}
                      placed={placed}
                      rootInput={rootInput}
                      onSend={send}
                      onPick={pick}
                      onNone={noneOfThese}
                      onStartCompany={startCompany}
                      onRejectCompany={rejectCompany}
                      onBriefChange={(id, brief) =>
                        setEntries((current) =>
                          current.map((e) => (e.id === id && e.kind === 'recommendation' ? { ...e, brief } : e)),
                        )
                      }
                      onRemoveAgent={(sku) => {
                        const next = withoutAgent(entries, planRef.current, sku);
                        setEntries(next.entries);
                        holdPlan(next.plan);
                      }}
                      onAddAgents={() => setAddOpen(true)}
                      onStartBrief={startBrief}
                      onStartOver={() => setStartOverOpen(true)}
                      onAddTyped={addTyped}
                    />
                  </MessageScroller.Item>
                ))}
                {working && (
                  <MessageScroller.Item messageId="working" className="flex flex-col gap-2">
                    {liveSteps.length > 0 && <ActivityTrail steps={liveSteps} live />}
                    <span role="status" aria-label="Working" className="flex h-5 items-center gap-1">
                      {[0, 150, 300].map((delay) => (
                        <span
                          key={delay}
                          aria-hidden="true"
                          className="size-1.5 rounded-full bg-muted-foreground motion-safe:animate-bounce"
                          style={{ animationDelay: `${delay}ms` }}
                        />
                      ))}
                    </span>
                  </MessageScroller.Item>
                )}
                {error && (
                  <MessageScroller.Item messageId="create-error">
                    <p className="error m-0" role="alert">{error}</p>
                  </MessageScroller.Item>
                )}
                <MessageScroller.ScrollToEndOnChange
                  tick={`${entries.length}:${liveSteps.length}:${working}:${error ?? ''}`}
                />
              </MessageScroller.Content>
            </MessageScroller.Viewport>
            <MessageScroller.Button direction="end" />
          </MessageScroller.Root>
        </MessageScroller.Provider>
      )}
      <IntakeComposer
        inputRef={composer}
        value={input}
        onChange={setInput}
        onSend={() => send(input)}
        disabled={working}
        placeholder={placeholder}
      />
      <AddAgentsDialog
        open={addOpen}
        onOpenChange={setAddOpen}
        heldSkus={plan?.products.map((p) => p.sku) ?? []}
        onAdd={(products) => {
          const next = withAgents(entries, planRef.current, products);
          setEntries(next.entries);
          holdPlan(next.plan);
        }}
      />
      <ConfirmDialog
        open={startOverOpen}
        title="Start over?"
        description="This clears the conversation and everything it worked out, and takes you back to the first question. Nothing has been saved, so there is nothing to undo."
        cancelLabel="Keep going"
        confirmLabel="Start over"
        onCancel={() => setStartOverOpen(false)}
        onConfirm={startOver}
        focusAfterClose={() => composer.current}
      />
    </div>
  );
}
