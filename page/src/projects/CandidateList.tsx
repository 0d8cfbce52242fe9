import { ChevronRightIcon } from 'lucide-react';
import { Button } from '../lib/ui/button';
import { candidateDetail } from './cardText';
import type { Candidate } from './intakeTypes';

export interface CandidateListProps {
  question: string;
  candidates: readonly Candidate[];
  busy: boolean;
  onPick: (candidate: Candidate) => void;
  onNone: () => void;
}

/** The companies the user may mean; a row picks one. */
export function CandidateList({ question, candidates, busy, onPick, onNone }: CandidateListProps) {
  return (
    <div data-slot="candidate-list" className="flex flex-col gap-3">
      {question && <p className="m-0">{question}</p>}
      <ul className="m-0 flex list-none flex-col overflow-hidden rounded-lg border bg-card p-0">
        {candidates.map((candidate, i) => (
          <li key={candidate.uuid ?? i} className="border-b last:border-b-0">
            <Button
              variant="ghost"
              disabled={busy}
              onClick={() => !busy && onPick(candidate)}
              className="h-auto w-full justify-between gap-3 rounded-none px-4 py-3 text-left whitespace-normal"
            >
              <span className="flex min-w-0 flex-col gap-0.5">
                <span className="font-semibold break-words">{candidate.name || 'Unnamed company'}</span>
                <span className="text-[13px] font-normal break-all text-muted-foreground">{candidateDetail(candidate)}</span>
              </span>
              <ChevronRightIcon className="text-muted-foreground" aria-hidden="true" />
            </Button>
          </li>
        ))}
      </ul>
      <div>
        <Button variant="outline" size="sm" disabled={busy} onClick={onNone}>
          None of these
        </Button>
      </div>
    </div>
  );
}
