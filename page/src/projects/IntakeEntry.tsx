import { Button } from '../lib/ui/button';
import { ActivityTrail } from './ActivityTrail';
import { CandidateList } from './CandidateList';
import { CompanyCard } from './CompanyCard';
import type { Candidate, ConversationEntry, ResolvedCompany } from './intakeTypes';
import { ResearchBriefCard } from './ResearchBriefCard';

export interface IntakeEntryActions {
  onSend: (text: string) => void;
  onPick: (candidate: Candidate) => void;
  onNone: () => void;
  onStartCompany: (candidate: ResolvedCompany) => void;
  onRejectCompany: () => void;
  onBriefChange: (entryId: string, brief: string) => void;
  onRemoveAgent: (sku: string) => void;
  onAddAgents: () => void;
  onStartBrief: () => void;
  onStartOver: () => void;
  onAddTyped: () => void;
}

export interface IntakeEntryProps extends IntakeEntryActions {
  entry: ConversationEntry;
  /** A turn is in flight. */
  working: boolean;
  /** A create is in flight. */
  creating: boolean;
  placed: boolean;
  rootInput: string;
}

/** One turn of the intake conversation. */
export function IntakeEntry(props: IntakeEntryProps) {
  const { entry, working, creating } = props;
  switch (entry.kind) {
    case 'user':
      return (
        <div className="flex justify-end">
          <p className="m-0 max-w-[80%] rounded-2xl rounded-br-md bg-primary px-4 py-2.5 break-words whitespace-pre-wrap text-primary-foreground">
            {entry.text}
          </p>
        </div>
      );
    case 'agent':
      return (
        <div className="flex flex-col gap-3">
          {entry.text.split('\n\n').map((paragraph, i) => (
            <p key={i} className="m-0 break-words whitespace-pre-wrap">
              {paragraph}
            </p>
          ))}
          {entry.shortcuts && entry.shortcuts.length > 0 && (
            <div className="flex flex-wrap gap-2">
              {entry.shortcuts.map((shortcut, i) => (
                <Button
                  key={i}
                  variant="outline"
                  size="sm"
                  className="h-auto min-h-8 rounded-full py-1 whitespace-normal"
                  disabled={working}
                  onClick={() => props.onSend(shortcut)}
                >
                  {shortcut}
                </Button>
              ))}
            </div>
          )}
        </div>
      );
    case 'activity':
      return <ActivityTrail steps={entry.steps} live={false} />;
    case 'recommendation':
      return (
        <ResearchBriefCard
          projectTitle={entry.projectTitle}
          recommendations={entry.recommendations}
          brief={entry.brief}
          busy={working || creating}
          accepted={props.placed}
          onBriefChange={(brief) => props.onBriefChange(entry.id, brief)}
          onRemoveAgent={props.onRemoveAgent}
          onAddAgents={props.onAddAgents}
          onStart={props.onStartBrief}
          onStartOver={props.onStartOver}
        />
      );
    case 'result':
      return (
        <CompanyCard
          candidate={entry.candidate}
          busy={creating}
          onStart={() => props.onStartCompany(entry.candidate)}
          onReject={props.onRejectCompany}
        />
      );
    case 'candidates':
      return (
        <CandidateList
          question={entry.question}
          candidates={entry.candidates}
          busy={working || creating}
          onPick={props.onPick}
          onNone={props.onNone}
        />
      );
    case 'error':
      return (
        <div className="flex flex-col items-start gap-2">
          <p className="error m-0 break-words" role="alert">
            {entry.text}
          </p>
          {props.rootInput && (
            <Button variant="outline" size="sm" className="rounded-full" disabled={creating} onClick={props.onAddTyped}>
              Add “{props.rootInput}” as typed
            </Button>
          )}
        </div>
      );
  }
}
