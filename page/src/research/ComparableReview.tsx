// The review of a comparison's candidate set: keep, drop, take back or add companies, then confirm
// the set, which starts the billable research of every company in it.
import { useEffect, useId, useRef, useState, type ReactNode } from 'react';
import { ArrowRightIcon, ChevronRightIcon, InfoIcon, Loader2Icon, SparklesIcon } from 'lucide-react';
import { errorText } from '../lib/bridge';
import { projectRunConfirm, projectRunGate } from '../lib/nativeApi';
import type { CandidateCheck, RunResult, SelectionGate } from '../lib/researchRecords';
import { Button } from '../lib/ui/button';
import { Checkbox } from '../lib/ui/checkbox';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../lib/ui/dialog';
import { ErrorLine } from '../lib/ui/error-line';
import { useLatestLoad } from '../lib/useLatestLoad';
import { cn } from '../lib/utils';
import { AddComparable } from './AddComparable';
import { handOverShortfall } from './answers';
import { companiesLabel, companyCount, confirmationList, runAgentsLabel, toggleName } from './review';

export interface ComparableReviewProps {
  projectUuid: string;
  productName: string;
  /** The report awaiting selection; the dialog is open exactly while this is set. */
  reportUuid: string | null;
  onOpenChange: (open: boolean) => void;
  onConfirmed: () => void;
}

function gateOf(value: unknown): SelectionGate {
  const gate = (value && typeof value === 'object' ? value : {}) as SelectionGate;
  const named = <T extends { name?: unknown }>(list: T[] | null | undefined) =>
    Array.isArray(list) ? list.filter((entry) => entry && typeof entry.name === 'string') : [];
  return { ...gate, candidates: named(gate.candidates), exclusions: named(gate.exclusions) };
}

function SelectRow({ checked, onChange, children }: { checked: boolean; onChange: (checked: boolean) => void; children?: ReactNode }) {
  const id = useId();
  return (
    <div className={cn('flex items-start gap-3 rounded-md px-2 py-2', !checked && 'text-muted-foreground')}>
      <Checkbox id={id} checked={checked} onCheckedChange={(value) => onChange(value === true)} className="mt-0.5" />
      <label htmlFor={id} className="grid min-w-0 flex-1 gap-0.5 text-sm">
        {children}
      </label>
    </div>
  );
}

export function ComparableReview({ projectUuid, productName, reportUuid, onOpenChange, onConfirmed }: ComparableReviewProps) {
  const [gate, setGate] = useState<SelectionGate | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [selected, setSelected] = useState<string[]>([]);
  const [added, setAdded] = useState<CandidateCheck[]>([]);
  const [showExcluded, setShowExcluded] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [step, setStep] = useState<'select' | 'confirm'>('select');
  const load = useLatestLoad();
  const confirmingNow = useRef(false);
  const session = useRef(0);

  useEffect(() => {
    session.current += 1;
    load.cancel(); // a gate asked for another report must not land on this one
    if (!reportUuid) return;
    setGate(null);
    setError(null);
    setShowExcluded(false);
    setAdded([]);
    setSelected([]);
    setStep('select');
    load.run(() => projectRunGate(projectUuid, reportUuid), {
      onValue: (value) => {
        const answer = gateOf(value);
        setGate(answer);
        setSelected(initialSelection(answer));
      },
      onError: setError,
    });
  }, [projectUuid, reportUuid, load]);

  const count = companyCount(selected, added);
  const chosen = new Set(selected);
  const toggle = (name: string, checked: boolean) => setSelected((current) => toggleName(current, name, checked));

  const confirm = async () => {
    if (!reportUuid || count < 1 || confirmingNow.current) return;
    confirmingNow.current = true;
    const mine = session.current;
    setConfirming(true);
    setError(null);
    try {
      const result = ((await projectRunConfirm(projectUuid, reportUuid, selected, added.length ? added : null)) ?? {}) as RunResult;
      if (result.ok === false) {
        const unbuyable = handOverShortfall(result.agentsShort);
        if (mine !== session.current) return;
        if (unbuyable) setError(unbuyable);
        else onOpenChange(false);
        return;
      }
      onConfirmed();
      if (mine === session.current) onOpenChange(false);
    } catch (e) {
      if (mine === session.current) setError(errorText(e));
    } finally {
      confirmingNow.current = false;
      setConfirming(false);
    }
  };

  const candidates = gate?.candidates ?? [];
  const exclusions = gate?.exclusions ?? [];
  return (
    <Dialog open={reportUuid !== null} onOpenChange={onOpenChange}>
      <DialogContent className="flex max-h-[90vh] flex-col sm:max-w-2xl">
        {step === 'select' ? (
          <>
            <DialogHeader>
              <DialogTitle>Review the comparable set</DialogTitle>
              <DialogDescription>
                {productName} will research each company kept below — uncheck anything that does not belong. Nothing is billed yet; that
                happens after the next step.
              </DialogDescription>
            </DialogHeader>
            {!gate ? (
              !error && (
                <p className="text-muted-foreground m-0 inline-flex items-center gap-2 text-sm">
                  <Loader2Icon className="size-4 animate-spin" />
                  Loading the comparable set…
                </p>
              )
            ) : (
              <div className="grid max-h-[50vh] min-h-0 gap-3 overflow-y-auto pr-1">
                {gate.coverageNote && (
                  <div className="bg-muted text-muted-foreground flex items-start gap-2 rounded-md px-3 py-2 text-sm">
                    <InfoIcon className="mt-0.5 size-4 shrink-0" />
                    <span>{gate.coverageNote}</span>
                  </div>
                )}
                {candidates.length === 0 ? (
                  <p className="text-muted-foreground m-0 text-sm">No candidates were found. Nothing to confirm — close this and review the run.</p>
                ) : (
                  <div className="grid gap-0.5">
                    {candidates.map((candidate) => (
                      <SelectRow key={candidate.name} checked={chosen.has(candidate.name)} onChange={(c) => toggle(candidate.name, c)}>
                        <span className="flex flex-wrap items-center gap-2">
                          <span className="font-medium">{candidate.name}</span>
                          {candidate.directness && (
                            <span className="bg-muted text-muted-foreground rounded-full px-2 py-0.5 text-[10px] font-medium tracking-wide uppercase">
                              {candidate.directness}
                            </span>
                          )}
                        </span>
                        {candidate.basisForInclusion && <span className="text-muted-foreground text-xs">{candidate.basisForInclusion}</span>}
                      </SelectRow>
                    ))}
                  </div>
                )}
                <AddComparable
                  key={reportUuid}
                  projectUuid={projectUuid}
                  reportUuid={reportUuid ?? ''}
                  added={added}
                  onAdd={(company) => setAdded((current) => [...current, company])}
                  onRemove={(domain) => setAdded((current) => current.filter((c) => c.domain !== domain))}
                />
                {exclusions.length > 0 && (
                  <div className="grid gap-1">
                    <Button
                      variant="ghost"
                      size="sm"
                      className="justify-self-start"
                      aria-expanded={showExcluded}
                      onClick={() => setShowExcluded((open) => !open)}
                    >
                      <ChevronRightIcon className={cn('transition-transform', showExcluded && 'rotate-90')} />
                      {exclusions.length} considered and ruled out
                    </Button>
                    {showExcluded &&
                      exclusions.map((exclusion) => (
                        <SelectRow key={exclusion.name} checked={chosen.has(exclusion.name)} onChange={(c) => toggle(exclusion.name, c)}>
                          <span className="font-medium">{exclusion.name}</span>
                          {exclusion.reason && <span className="text-muted-foreground text-xs">{exclusion.reason}</span>}
                        </SelectRow>
                      ))}
                  </div>
                )}
                {gate.listIsPartial && <p className="text-muted-foreground m-0 text-xs">This set is deliberately partial — see the note above.</p>}
              </div>
            )}
            <ErrorLine>{error}</ErrorLine>
            <DialogFooter>
              <Button variant="outline" onClick={() => onOpenChange(false)}>
                Not yet
              </Button>
              <Button disabled={!gate || count < 1} onClick={() => setStep('confirm')}>
                Continue
                <ArrowRightIcon />
              </Button>
            </DialogFooter>
          </>
        ) : (
          <>
            <DialogHeader>
              <DialogTitle>Ready to run</DialogTitle>
              <DialogDescription>
                Confirming starts real, billable research on every company below. This is the point work actually begins.
              </DialogDescription>
            </DialogHeader>
            <div className="bg-muted/40 grid min-h-0 gap-2 rounded-lg border p-4 text-sm">
              <div className="font-semibold">{companiesLabel(count)}</div>
              <p className="text-muted-foreground m-0">
                Each gets its own research pass and write-up. Once every company is done, {productName} synthesizes them into one comparison.
              </p>
              <ul className="m-0 grid max-h-60 list-none gap-1 overflow-y-auto p-0">
                {confirmationList(gate, selected, added).map((name, i) => (
                  <li key={`${name}-${i}`}>{name}</li>
                ))}
              </ul>
            </div>
            <ErrorLine>{error}</ErrorLine>
            <DialogFooter>
              <Button variant="outline" disabled={confirming} onClick={() => setStep('select')}>
                Back
              </Button>
              <Button disabled={confirming} onClick={() => void confirm()}>
                {confirming ? (
                  <>
                    <Loader2Icon className="animate-spin" />
                    Starting…
                  </>
                ) : (
                  <>
                    <SparklesIcon />
                    {runAgentsLabel(count)}
                  </>
                )}
              </Button>
            </DialogFooter>
          </>
        )}
      </DialogContent>
    </Dialog>
  );
}

/** After a load every candidate is selected, once each, in the gate's order. */
function initialSelection(gate: SelectionGate): string[] {
  return (gate.candidates ?? []).reduce<string[]>((names, candidate) => toggleName(names, candidate.name, true), []);
}
