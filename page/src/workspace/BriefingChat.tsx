// The scoping conversation before a document is written: the service asks, the user answers, and
// once it knows enough it offers "Write it" and research that would fill gaps.
import { ArrowUpIcon, PlusIcon, SparklesIcon } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { errorText } from '../lib/bridge';
import { renderMarkdown } from '../lib/markdown';
import { artifactBrief, artifactBriefHistory } from '../lib/nativeApi';
import { NotableRegion } from '../lib/noteCapture/NotableRegion';
import { Button } from '../lib/ui/button';
import { ErrorLine } from '../lib/ui/error-line';
import { useLatestLoad } from '../lib/useLatestLoad';
import { BackButton } from './BackButton';
import { readyToWriteText } from './format';
import { Spinner } from './Spinner';
import type { BriefingReply, BriefingSuggestion, BriefingTurn } from './types';

interface Props {
  projectUuid: string;
  artifactCuid: string;
  title: string;
  onBack: () => void;
  onWrite: (sections: unknown[] | null) => void;
  onAddResearch: (sku: string) => void;
}

const turnsOf = (answer: History | null) => (Array.isArray(answer?.turns) ? answer.turns : []);

interface History {
  turns: BriefingTurn[];
  opener: string | null;
}

export function BriefingChat({ projectUuid, artifactCuid, title, onBack, onWrite, onAddResearch }: Props) {
  const [turns, setTurns] = useState<BriefingTurn[]>([]);
  const [opener, setOpener] = useState<string | null>(null);
  const [text, setText] = useState('');
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [complete, setComplete] = useState(false);
  const [sections, setSections] = useState<unknown[] | null>(null);
  const [suggestions, setSuggestions] = useState<BriefingSuggestion[]>([]);
  const historyLoad = useLatestLoad();
  const endRef = useRef<HTMLDivElement | null>(null);
  const shownCount = useRef(0);
  shownCount.current = turns.length;

  // Resolves to the reloaded conversation's turn count, or null when the reload failed; what is shown
  // changes only while no newer load started.
  const load = useCallback((): Promise<number | null> => {
    const request = artifactBriefHistory(projectUuid, artifactCuid) as Promise<History | null>;
    historyLoad.run(() => request, {
      onValue: (answer) => {
        setTurns(turnsOf(answer));
        setOpener(typeof answer?.opener === 'string' ? answer.opener : null);
      },
      onError: setError,
    });
    return request.then(
      (answer) => turnsOf(answer).length,
      () => null,
    );
  }, [historyLoad, projectUuid, artifactCuid]);

  useEffect(() => {
    setError(null);
    void load();
    return historyLoad.cancel; // another artifact's conversation must not land here
  }, [load, historyLoad]);

  useEffect(() => {
    endRef.current?.scrollIntoView?.({ behavior: 'smooth', block: 'end' });
  }, [turns, sending]);

  const send = async () => {
    const message = text.trim();
    if (!message || sending) return;
    const before = shownCount.current;
    setText('');
    setSending(true);
    setError(null);
    setTurns((list) => [...list, { cuid: `pending-${Date.now()}`, role: 'user', content: message }]);
    try {
      const reply = (await artifactBrief(projectUuid, artifactCuid, message)) as BriefingReply | null;
      setComplete(reply?.complete === true);
      setSections(Array.isArray(reply?.sections) ? reply.sections : null);
      setSuggestions(Array.isArray(reply?.suggestions) ? reply.suggestions : []);
      await load();
    } catch (e) {
      const failure = errorText(e);
      const count = await load();
      if (count === null || count <= before) setError(failure);
    } finally {
      setSending(false);
    }
  };

  const rendered = useMemo(
    () => new Map(turns.filter((t) => t.role !== 'user').map((t) => [t.cuid, renderMarkdown(t.content ?? '')])),
    [turns],
  );
  const openerHtml = useMemo(() => (opener ? renderMarkdown(opener) : ''), [opener]);

  const serviceTurn = (key: string, html: string) => (
    <NotableRegion key={key} source="document" label={title} projectUuid={projectUuid}>
      <div className="md" dangerouslySetInnerHTML={{ __html: html }} />
    </NotableRegion>
  );

  return (
    <div className="flex h-full min-h-0 flex-col gap-3" data-slot="briefing-chat">
      <div className="flex items-center gap-2">
        <BackButton onClick={onBack} />
        <h2 className="m-0 min-w-0 flex-1 truncate text-base font-semibold">{title}</h2>
        <span className="text-muted-foreground text-xs font-medium tracking-wider uppercase">Briefing</span>
      </div>
      <div className="flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto pr-2">
        {turns.length === 0 && opener && serviceTurn('opener', openerHtml)}
        {turns.map((turn) =>
          turn.role === 'user' ? (
            <div key={turn.cuid} className="flex justify-end">
              <div className="bg-primary text-primary-foreground max-w-[80%] rounded-2xl px-4 py-2 text-[15px] whitespace-pre-wrap">
                {turn.content}
              </div>
            </div>
          ) : (
            serviceTurn(turn.cuid, rendered.get(turn.cuid) ?? '')
          ),
        )}
        {sending && (
          <div className="text-muted-foreground flex items-center gap-2 text-sm">
            <Spinner className="size-3.5" />
            Thinking
          </div>
        )}
        {suggestions.length > 0 && (
          <div className="flex flex-col gap-2">
            <h3 className="text-muted-foreground m-0 text-[11px] font-semibold tracking-wider uppercase">
              Research that would fill the gaps
            </h3>
            {suggestions.map((s) => (
              <div key={s.sku} className="bg-card flex items-start justify-between gap-3 rounded-lg border px-3 py-2.5">
                <div className="min-w-0 text-sm">
                  <div className="font-medium">{s.name}</div>
                  <div className="text-muted-foreground text-xs">{s.why}</div>
                </div>
                <span title={s.orderable ? undefined : (s.blockedReason ?? undefined)}>
                  <Button variant="outline" size="xs" disabled={!s.orderable} onClick={() => onAddResearch(s.sku)}>
                    <PlusIcon aria-hidden="true" />
                    Add
                  </Button>
                </span>
              </div>
            ))}
          </div>
        )}
        <ErrorLine className="whitespace-pre-line">{error}</ErrorLine>
        <div ref={endRef} />
      </div>
      {complete && (
        <div className="border-primary/40 bg-primary/10 flex items-center justify-between gap-3 rounded-lg border px-3 py-2.5 text-sm">
          <span>{readyToWriteText(sections)}</span>
          <Button size="sm" onClick={() => onWrite(sections)}>
            <SparklesIcon aria-hidden="true" />
            Write it
          </Button>
        </div>
      )}
      <div className="bg-card focus-within:border-ring relative rounded-xl border px-3 py-2 shadow-xs">
        <textarea
          rows={2}
          value={text}
          aria-label="Message"
          placeholder="What does this document need to do?"
          onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter' && !e.shiftKey && !e.nativeEvent.isComposing) {
              e.preventDefault();
              void send();
            }
          }}
          className="placeholder:text-muted-foreground block w-full resize-none bg-transparent pr-10 text-[15px] outline-none"
        />
        <Button
          size="icon-sm"
          aria-label="Send"
          className="absolute right-2 bottom-2 rounded-full"
          disabled={!text.trim() || sending}
          onClick={() => void send()}
        >
          <ArrowUpIcon aria-hidden="true" />
        </Button>
      </div>
    </div>
  );
}
