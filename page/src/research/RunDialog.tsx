// Runs one research product: asks the service what it needs, collects the missing answers, attaches
// the product with them and starts it. A product with a selection gate then waits here until its
// comparable set is built and hands over to the comparable review.
import { useEffect, useRef, useState } from 'react';
import { AlertCircleIcon, ArrowRightIcon, Loader2Icon, SparklesIcon } from 'lucide-react';
import { errorText } from '../lib/bridge';
import { projectProductAdd, projectReports, projectRun, projectRunPreflight } from '../lib/nativeApi';
import { reportItemsOf, type PreflightResult, type RunResult } from '../lib/researchRecords';
import type { RunDialogSlotProps } from '../lib/researchViews';
import { Button } from '../lib/ui/button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../lib/ui/dialog';
import { ErrorLine } from '../lib/ui/error-line';
import { Input } from '../lib/ui/input';
import { Textarea } from '../lib/ui/textarea';
import { useLatestLoad } from '../lib/useLatestLoad';
import { cn, ownValue } from '../lib/utils';
import { handOverShortfall } from './answers';
import {
  answersAfterPreflight,
  buildPrefill,
  fieldLabel,
  fieldPlaceholder,
  GATE_POLL_MS,
  gatedReportUuid,
  isSingleLineField,
  missingFields,
  splitFields,
  stripOptionalPrefix,
  type Answers,
} from './catalogue';

export interface RunDialogProps extends RunDialogSlotProps {
  projectSubjectKind?: string | null;
  initialAnswers?: Answers;
}

export function RunDialog(props: RunDialogProps) {
  const { projectUuid, projectName, projectSubjectKind, sku, productName, onOpenChange } = props;
  const [preflight, setPreflight] = useState<PreflightResult | null>(null);
  const [answers, setAnswers] = useState<Answers>({});
  const [error, setError] = useState<string | null>(null);
  const [starting, setStarting] = useState(false);
  const [waitingFor, setWaitingFor] = useState<string | null>(null);
  const preflightLoad = useLatestLoad();
  const gatePoll = useLatestLoad();
  // The latest callbacks, so the timers below need not restart when the host re-renders.
  const latest = useRef(props);
  latest.current = props;
  // Bumped whenever the dialog moves to another product or closes: a start that answers later
  // must not put a closed dialog into its waiting state.
  const session = useRef(0);
  const startingNow = useRef(false);

  useEffect(() => {
    session.current += 1;
    setPreflight(null);
    setError(null);
    setWaitingFor(null);
    preflightLoad.cancel(); // a late answer for an earlier product is dropped
    if (sku === null) return;
    const initial = latest.current.initialAnswers ?? {};
    setAnswers(initial);
    preflightLoad.run(() => projectRunPreflight(projectUuid, sku), {
      onValue: (value) => {
        const answer = (value && typeof value === 'object' ? value : {}) as PreflightResult;
        setPreflight(answer);
        setAnswers((current) => answersAfterPreflight(current, answer));
      },
      onError: setError,
    });
  }, [projectUuid, sku, preflightLoad]);

  // The wait for the comparable set: at once, then every GATE_POLL_MS, while the dialog is open. A
  // tick while the last ask is still out waits for it, so a slow service still gets its answer shown.
  useEffect(() => {
    if (!waitingFor) return;
    const tick = () => {
      if (gatePoll.busy()) return;
      gatePoll.run(() => projectReports(projectUuid), {
        onValue: (value) => {
          const item = reportItemsOf(value).find((i) => i.uuid === waitingFor);
          if (!item) return;
          if (item.status === 'awaiting_selection') {
            setWaitingFor(null);
            latest.current.onGateReady(waitingFor);
            latest.current.onOpenChange(false);
          } else if (item.status === 'failed') {
            setWaitingFor(null);
            setError(item.failureReason || 'Building the comparable set failed.');
          }
        },
        onError: setError,
      });
    };
    tick();
    const timer = setInterval(tick, GATE_POLL_MS);
    return () => {
      clearInterval(timer);
      gatePoll.cancel();
    };
  }, [waitingFor, projectUuid, gatePoll]);

  const { readOnly, editable } = splitFields(preflight);
  const missing = missingFields(editable, answers);
  const canStart = !!preflight?.orderable && missing.length === 0 && !starting;
  const gated = !!preflight?.hasSelectionGate;

  const start = async () => {
    if (!canStart || sku === null || startingNow.current) return;
    startingNow.current = true;
    const mine = session.current;
    setStarting(true);
    setError(null);
    try {
      await projectProductAdd(projectUuid, sku, buildPrefill(answers));
      const result = ((await projectRun(projectUuid, sku)) ?? {}) as RunResult;
      if (result.ok === false) {
        const unbuyable = handOverShortfall(result.agentsShort);
        if (mine !== session.current) return;
        if (unbuyable) setError(unbuyable);
        else onOpenChange(false);
        return;
      }
      latest.current.onStarted();
      if (mine !== session.current) return;
      const report = gated ? gatedReportUuid(result, sku) : null;
      if (report) setWaitingFor(report);
      else onOpenChange(false);
    } catch (e) {
      if (mine === session.current) setError(errorText(e));
    } finally {
      startingNow.current = false;
      setStarting(false);
    }
  };

  let title = `Run ${productName}?`;
  let description = `This researches ${projectName} and produces a report, the findings behind it, and an independent audit. It takes a few minutes.`;
  if (waitingFor) {
    title = 'Building the comparable set…';
    description = `Finding the companies to compare ${projectName} against. Nothing is researched yet — you review this set next.`;
  } else if (gated) {
    title = `Compare ${projectName}?`;
    description = `This finds the companies to compare ${projectName} against, then pauses so you can review the set before anything is researched — that review is the next step, not this one.`;
  }

  const setAnswer = (name: string, text: string) => setAnswers((current) => ({ ...current, [name]: text }));

  return (
    <Dialog open={sku !== null} onOpenChange={onOpenChange}>
      <DialogContent className="flex max-h-[85vh] flex-col sm:max-w-xl">
        <DialogHeader>
          <DialogTitle>{title}</DialogTitle>
          <DialogDescription>{description}</DialogDescription>
        </DialogHeader>
        <div className="grid min-h-0 gap-4 overflow-y-auto">
          {waitingFor ? (
            <p className="text-muted-foreground m-0 inline-flex items-center gap-2 text-sm">
              <Loader2Icon className="size-4 animate-spin" />
              Usually a few seconds…
            </p>
          ) : !preflight ? (
            !error && (
              <p className="text-muted-foreground m-0 inline-flex items-center gap-2 text-sm">
                <Loader2Icon className="size-4 animate-spin" />
                Checking what this needs…
              </p>
            )
          ) : !preflight.orderable ? (
            <div role="alert" className="border-warning/35 bg-warning/12 text-warning flex items-start gap-2 rounded-lg border px-4 py-3 text-sm">
              <AlertCircleIcon className="mt-0.5 size-4 shrink-0" />
              {preflight.blockedReason || 'This research is not available to run yet.'}
            </div>
          ) : (
            <>
              {readOnly.length > 0 && (
                <section className="grid gap-2">
                  <h3 className="m-0 text-sm font-semibold">What it will use</h3>
                  <table className="w-full border-collapse text-sm">
                    <tbody>
                      {readOnly.map((field) => (
                        <tr key={field.name} className="border-b last:border-b-0">
                          <th
                            scope="row"
                            className="text-muted-foreground w-2/5 py-1.5 pr-3 text-left align-top font-normal"
                            title={field.description ?? undefined}
                          >
                            {fieldLabel(field.name)}
                          </th>
                          <td className="py-1.5 align-top break-words">{field.value}</td>
                        </tr>
                      ))}
                    </tbody>
                  </table>
                </section>
              )}
              {editable.length > 0 && (
                <section className="grid gap-3">
                  {missing.length > 0 && <h3 className="m-0 text-sm font-semibold">Needed to start</h3>}
                  {editable.map((field) => {
                    const id = `run-field-${field.name}`;
                    const note = field.description ? (field.required ? field.description : stripOptionalPrefix(field.description)) : null;
                    const inputProps = {
                      id,
                      value: ownValue(answers, field.name) ?? '',
                      placeholder: fieldPlaceholder(field.name),
                      disabled: starting,
                    };
                    return (
                      <div key={field.name} className="grid gap-1.5">
                        <label htmlFor={id} className="text-sm font-medium">
                          {fieldLabel(field.name)}
                          {!field.required && <span className="text-muted-foreground font-normal"> (optional)</span>}
                        </label>
                        {note && <p className="text-muted-foreground m-0 text-xs">{note}</p>}
                        {field.name === 'business' && !!projectSubjectKind && projectSubjectKind !== 'company' && (
                          <p className="text-warning m-0 text-xs">This project isn't attached to a company — type one in to compare against.</p>
                        )}
                        {isSingleLineField(field.name) ? (
                          <Input {...inputProps} onChange={(e) => setAnswer(field.name, e.target.value)} />
                        ) : (
                          <Textarea
                            {...inputProps}
                            className={cn(field.name === 'holdings' && 'min-h-32')}
                            onChange={(e) => setAnswer(field.name, e.target.value)}
                          />
                        )}
                      </div>
                    );
                  })}
                </section>
              )}
            </>
          )}
          <ErrorLine>{error}</ErrorLine>
        </div>
        <DialogFooter>
          {waitingFor ? (
            <Button variant="outline" onClick={() => onOpenChange(false)}>
              Close — I'll check back
            </Button>
          ) : (
            <>
              <Button variant="outline" disabled={starting} onClick={() => onOpenChange(false)}>
                Cancel
              </Button>
              <Button disabled={!canStart} onClick={start}>
                {starting ? (
                  <>
                    <Loader2Icon className="animate-spin" />
                    Starting…
                  </>
                ) : gated ? (
                  <>
                    Continue
                    <ArrowRightIcon />
                  </>
                ) : (
                  <>
                    <SparklesIcon />
                    Run Agent
                  </>
                )}
              </Button>
            </>
          )}
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
