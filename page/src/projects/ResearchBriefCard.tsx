import { useId } from 'react';
import { CheckIcon, Loader2Icon, PlusIcon, XIcon } from 'lucide-react';
import { Button } from '../lib/ui/button';
import { Textarea } from '../lib/ui/textarea';
import { FactBadge } from './FactBadge';
import type { Recommendation } from './intakeTypes';

export interface ResearchBriefCardProps {
  projectTitle: string;
  recommendations: readonly Recommendation[];
  busy: boolean;
  accepted: boolean;
  brief: string;
  onBriefChange: (brief: string) => void;
  onRemoveAgent: (sku: string) => void;
  onAddAgents: () => void;
  onStart: () => void;
  onStartOver: () => void;
}

/** The plan of a project whose subject is not a company: its brief and agents, editable before it starts. */
export function ResearchBriefCard(props: ResearchBriefCardProps) {
  const { recommendations, busy, accepted } = props;
  const briefId = useId();
  return (
    <section data-slot="research-brief-card" className="flex flex-col gap-4 rounded-xl border bg-card p-5 shadow-xs">
      <h3 className="m-0 text-[17px] font-semibold break-words">{props.projectTitle || 'Untitled project'}</h3>
      <div className="flex flex-col gap-1.5">
        <label htmlFor={briefId} className="text-sm font-medium">
          Research brief
        </label>
        <Textarea
          id={briefId}
          rows={3}
          value={props.brief}
          disabled={accepted || busy}
          onChange={(e) => props.onBriefChange(e.target.value)}
          className="min-h-0 field-sizing-fixed text-sm"
        />
        <p className="m-0 text-[13px] text-muted-foreground">
          This is what gets passed to research — edit anything before starting.
        </p>
      </div>
      {recommendations.length === 0 ? (
        <p className="m-0 text-sm text-muted-foreground">No agents on this project yet. Add at least one to start it.</p>
      ) : (
        <ul className="m-0 flex list-none flex-col gap-2 p-0">
          {recommendations.map((r) => (
            <li key={r.sku} className="flex flex-col gap-1 rounded-lg border px-3.5 py-2.5">
              <div className="flex items-center gap-2">
                <span className="min-w-0 flex-1 text-sm font-semibold break-words">{r.name || r.sku}</span>
                {r.orderable === false && (
                  <FactBadge look="muted" title={r.blockedReason ?? undefined}>
                    Coming soon
                  </FactBadge>
                )}
                {!accepted && (
                  <Button
                    variant="ghost"
                    size="icon-xs"
                    aria-label={`Remove ${r.name || r.sku}`}
                    title="Remove"
                    disabled={busy}
                    onClick={() => props.onRemoveAgent(r.sku)}
                  >
                    <XIcon />
                  </Button>
                )}
              </div>
              {r.why && <p className="m-0 text-[13px] text-muted-foreground">{r.why}</p>}
            </li>
          ))}
        </ul>
      )}
      <footer className="flex flex-wrap items-center gap-2 border-t pt-4">
        {accepted ? (
          <p className="m-0 flex items-center gap-2 text-sm font-medium text-primary">
            <CheckIcon className="size-4" aria-hidden="true" /> Added to your projects
          </p>
        ) : (
          <>
            <Button disabled={busy || recommendations.length === 0} onClick={props.onStart}>
              {busy ? (
                <>
                  <Loader2Icon className="animate-spin" aria-hidden="true" /> Setting up…
                </>
              ) : (
                'Start this project'
              )}
            </Button>
            <Button variant="outline" disabled={busy} onClick={props.onAddAgents}>
              <PlusIcon aria-hidden="true" /> Add agents
            </Button>
            <Button variant="ghost" className="ml-auto" disabled={busy} onClick={props.onStartOver}>
              Start over
            </Button>
          </>
        )}
      </footer>
    </section>
  );
}
