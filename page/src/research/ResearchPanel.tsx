// The project's research runs: live statuses (polled while anything is in progress), the readers'
// entry points, copy / download / export, removal, and new research through the catalogue.
import { useCallback, useEffect, useRef, useState } from 'react';
import { ChevronDownIcon, FlaskConicalIcon, Loader2Icon, PlusIcon } from 'lucide-react';
import { errorText } from '../lib/bridge';
import { copyText } from '../lib/clipboard';
import {
  artifactDownloadMarkdown,
  projectExport,
  projectProducts,
  projectReport,
  projectReportComparableRemove,
  projectReportExport,
  projectReportIndex,
  projectReportRemove,
  projectReports,
  projectReportSummaryRetry,
} from '../lib/nativeApi';
import { onPageEvent, sendPageEvent } from '../lib/pageEvents';
import { reportItemsOf, type CatalogueProduct, type ComparableReport, type ReportItem } from '../lib/researchRecords';
import type { ResearchPanelSlotProps } from '../lib/researchViews';
import { Button } from '../lib/ui/button';
import { ConfirmDialog } from '../lib/ui/confirm-dialog';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../lib/ui/dropdown-menu';
import { ErrorLine } from '../lib/ui/error-line';
import { SavedTo } from '../lib/ui/saved-to';
import { toast } from '../lib/ui/sonner';
import { useLatestLoad } from '../lib/useLatestLoad';
import { safeFileName } from '../lib/utils';
import { asReport, productStatuses, projectProductsOf } from './answers';
import { CatalogueDialog } from './CatalogueDialog';
import { ComparableReview } from './ComparableReview';
import { comparableKey, comparablesNeedPoll, listNeedsPoll, RESEARCH_POLL_MS } from './panelStatus';
import { cacheReportList, comparableReportMarkdown, fullReportMarkdown, readCachedReportList } from './reportCache';
import { ReportRow } from './ReportRow';
import type { DownloadFormat } from './RowTools';
import { RunDialog } from './RunDialog';

interface RunRequest {
  sku: string;
  name: string;
  focus: string | null;
}

type ComparablesByReport = Record<string, ComparableReport[] | null>;

export function ResearchPanel({
  projectUuid,
  projectName,
  projectSubjectKind,
  openReportUuid,
  onOpenReport,
  onOpenComparable,
  onReportGone,
}: ResearchPanelSlotProps) {
  const [items, setItems] = useState<ReportItem[] | null>(() => readCachedReportList(projectUuid));
  const [error, setError] = useState<string | null>(null);
  const [savedPath, setSavedPath] = useState<string | null>(null);
  const [statuses, setStatuses] = useState<Record<string, string>>({});
  const [catalogueOpen, setCatalogueOpen] = useState(false);
  const [runRequest, setRunRequest] = useState<RunRequest | null>(null);
  const [reviewTarget, setReviewTarget] = useState<{ uuid: string; name: string } | null>(null);
  const [removing, setRemoving] = useState<ReportItem | null>(null);
  const [removingComparable, setRemovingComparable] = useState<{ report: ReportItem; comparable: ComparableReport } | null>(null);
  const [expanded, setExpanded] = useState<string | null>(null);
  const [comparables, setComparables] = useState<ComparablesByReport>({});
  const [loadingComparables, setLoadingComparables] = useState<string | null>(null);
  const [busy, setBusy] = useState<ReadonlySet<string>>(() => new Set());
  const busyNow = useRef(new Set<string>());
  const listLoad = useLatestLoad();
  const comparablesLoad = useLatestLoad();
  const statusLoad = useLatestLoad();
  const project = useRef(projectUuid);
  const panel = useRef<HTMLElement>(null);
  project.current = projectUuid;

  // ---- the list ---------------------------------------------------------------

  const reload = useCallback(() => {
    const uuid = projectUuid;
    listLoad.run(() => projectReports(uuid), {
      onValue: (value) => {
        const list = reportItemsOf(value);
        setItems(list);
        cacheReportList(uuid, list);
        setError(null);
      },
      onError: (text) => {
        setItems((current) => current ?? readCachedReportList(uuid));
        setError(text);
      },
    });
  }, [projectUuid, listLoad]);

  useEffect(() => {
    setItems(readCachedReportList(projectUuid));
    setError(null);
    setSavedPath(null);
    setExpanded(null);
    setComparables({});
    setLoadingComparables(null);
    setRunRequest(null);
    setReviewTarget(null);
    setCatalogueOpen(false);
    setStatuses({});
    listLoad.cancel();
    comparablesLoad.cancel();
    reload();
  }, [projectUuid, reload, listLoad, comparablesLoad]);

  useEffect(() => {
    if (items && openReportUuid && !items.some((item) => item.uuid === openReportUuid)) onReportGone();
  }, [items, openReportUuid, onReportGone]);

  // A tick while a reload of this project is still out waits for it rather than pile up requests.
  const polling = listNeedsPoll(items);
  useEffect(() => {
    if (!polling) return;
    const timer = setInterval(() => {
      if (!listLoad.busy()) reload();
    }, RESEARCH_POLL_MS);
    return () => clearInterval(timer);
  }, [polling, reload, listLoad]);

  useEffect(() => {
    const offRequested = onPageEvent('project:run-requested', (detail) => {
      if (!detail || detail.projectUuid !== projectUuid || !detail.sku) return;
      setRunRequest({ sku: detail.sku, name: detail.name ?? '', focus: detail.focus ?? null });
    });
    const offStarted = onPageEvent('project:research-started', (detail) => detail === projectUuid && reload());
    return () => {
      offRequested();
      offStarted();
    };
  }, [projectUuid, reload]);

  // ---- busy markers: a second press while the same action runs does nothing ----

  const isBusy = useCallback((key: string) => busy.has(key), [busy]);
  const runBusy = async (key: string, action: () => Promise<void>) => {
    if (busyNow.current.has(key)) return;
    busyNow.current.add(key);
    setBusy(new Set(busyNow.current));
    try {
      await action();
    } finally {
      busyNow.current.delete(key);
      setBusy(new Set(busyNow.current));
    }
  };
  const failWith = (uuid: string, prefix = '') => (e: unknown) => {
    if (project.current === uuid) setError(prefix + errorText(e));
  };

  const patchItem = (cuid: string, patch: Partial<ReportItem>) =>
    setItems((current) => current && current.map((item) => (item.cuid === cuid ? { ...item, ...patch } : item)));

  // ---- report actions -----------------------------------------------------------

  const retry = (item: ReportItem, action: 'retry-summary' | 'retry-index') => {
    const uuid = projectUuid;
    void runBusy(`retry:${item.cuid}`, async () => {
      try {
        if (action === 'retry-summary') {
          await projectReportSummaryRetry(uuid, item.uuid);
          if (project.current === uuid) patchItem(item.cuid, { summaryStatus: 'running' });
        } else {
          await projectReportIndex(uuid, item.uuid);
          if (project.current === uuid) patchItem(item.cuid, { indexState: 'indexing', indexError: null });
        }
      } catch (e) {
        failWith(uuid)(e);
      }
    });
  };

  const copy = (key: string, name: string, markdown: () => Promise<string>) => {
    const uuid = projectUuid;
    setError(null);
    void runBusy(`copy:${key}`, async () => {
      try {
        await copyText(await markdown());
        toast.success(`${name} content saved to your clipboard.`);
      } catch (e) {
        failWith(uuid)(e);
      }
    });
  };

  const download = (key: string, name: string, format: DownloadFormat, markdown: () => Promise<string>, itemIndex: number | null, reportUuid: string) => {
    const uuid = projectUuid;
    setError(null);
    setSavedPath(null);
    void runBusy(`download:${key}`, async () => {
      try {
        const path =
          format === 'md'
            ? await artifactDownloadMarkdown(await markdown(), safeFileName(name, 'md'))
            : await projectReportExport(uuid, reportUuid, format, itemIndex);
        if (path && project.current === uuid) setSavedPath(path);
      } catch (e) {
        failWith(uuid)(e);
      }
    });
  };

  const reportMarkdownOf = (item: ReportItem) => async () => {
    const report = asReport(await projectReport(projectUuid, item.uuid));
    if (!report) throw 'The service answered without a report.';
    return fullReportMarkdown(report);
  };

  const exportAll = (format: 'docx' | 'pdf') => {
    const uuid = projectUuid;
    setError(null);
    setSavedPath(null);
    void runBusy('export', async () => {
      try {
        const path = await projectExport(uuid, format);
        if (path && project.current === uuid) setSavedPath(path);
      } catch (e) {
        failWith(uuid)(e);
      }
    });
  };

  // Removal is shown at once and undone when the service refuses it.
  const removeReport = async (item: ReportItem) => {
    const uuid = projectUuid;
    setError(null);
    let position = -1;
    setItems((current) => {
      position = current?.findIndex((i) => i.cuid === item.cuid) ?? -1;
      return current && current.filter((i) => i.cuid !== item.cuid);
    });
    try {
      await projectReportRemove(uuid, item.uuid);
    } catch (e) {
      if (project.current !== uuid) return;
      setItems((current) => {
        if (!current || current.some((i) => i.cuid === item.cuid)) return current;
        const restored = [...current];
        restored.splice(position < 0 ? restored.length : Math.min(position, restored.length), 0, item);
        return restored;
      });
      failWith(uuid, `Could not remove ${item.name}: `)(e);
    }
  };

  // ---- comparables ----------------------------------------------------------------

  const loadComparables = useCallback(
    (item: ReportItem) => {
      setLoadingComparables(item.cuid);
      const done = () => setLoadingComparables((current) => (current === item.cuid ? null : current));
      comparablesLoad.run(() => projectReport(projectUuid, item.uuid), {
        onValue: (value) => {
          const list = asReport(value)?.comparables;
          setComparables((current) => ({ ...current, [item.cuid]: Array.isArray(list) ? list : [] }));
          done();
        },
        onError: () => {
          setComparables((current) => ({ ...current, [item.cuid]: null }));
          done();
        },
      });
    },
    [projectUuid, comparablesLoad],
  );

  const toggle = (item: ReportItem) => {
    if (expanded === item.cuid) return setExpanded(null);
    setExpanded(item.cuid);
    if (!(item.cuid in comparables)) loadComparables(item);
  };

  const expandedItem = items?.find((item) => item.cuid === expanded) ?? null;
  const comparablesPoll = !!expandedItem && comparablesNeedPoll(expandedItem, comparables[expandedItem.cuid]);
  useEffect(() => {
    if (!comparablesPoll || !expandedItem) return;
    const timer = setInterval(() => {
      if (!comparablesLoad.busy()) loadComparables(expandedItem);
    }, RESEARCH_POLL_MS);
    return () => clearInterval(timer);
    // The item's identity changes with every reload; its cuid names what is polled.
  }, [comparablesPoll, expandedItem?.cuid, loadComparables, comparablesLoad]);

  const removeComparable = async (report: ReportItem, comparable: ComparableReport) => {
    const uuid = projectUuid;
    setError(null);
    const before = comparables[report.cuid];
    setComparables((current) => ({
      ...current,
      [report.cuid]: (current[report.cuid] ?? []).filter((c) => c.itemIndex !== comparable.itemIndex),
    }));
    try {
      await projectReportComparableRemove(uuid, report.uuid, comparable.itemIndex);
    } catch (e) {
      if (project.current !== uuid) return;
      setComparables((current) => {
        const list = current[report.cuid];
        if (!list || list.some((c) => c.itemIndex === comparable.itemIndex)) return current;
        const order = (before ?? []).map((c) => c.itemIndex);
        const restored = [...list, comparable].sort((a, b) => order.indexOf(a.itemIndex) - order.indexOf(b.itemIndex));
        return { ...current, [report.cuid]: restored };
      });
      failWith(uuid, `Could not remove ${comparable.name}: `)(e);
    }
  };

  // ---- starting research --------------------------------------------------------------

  useEffect(() => {
    if (!catalogueOpen) return;
    statusLoad.run(() => projectProducts(projectUuid), {
      onValue: (value) => setStatuses(productStatuses(projectProductsOf(value))),
    });
    return statusLoad.cancel;
  }, [catalogueOpen, projectUuid, statusLoad]);

  const onCatalogueRun = (product: CatalogueProduct) => {
    setCatalogueOpen(false);
    if (product.sku) setRunRequest({ sku: product.sku, name: product.name, focus: null });
  };

  const researchStarted = () => {
    reload();
    sendPageEvent('project:research-started', projectUuid);
  };

  // ---- view ---------------------------------------------------------------------------

  return (
    <section
      ref={panel}
      tabIndex={-1}
      className="flex h-full min-h-0 flex-col gap-2 px-3 py-3 focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-ring"
      data-slot="research-panel"
      aria-label="Research"
    >
      <div className="flex items-center justify-between gap-2">
        <h2 className="text-muted-foreground m-0 flex items-center gap-1.5 text-[11px] font-semibold tracking-wider uppercase [&_svg]:size-3.5">
          <FlaskConicalIcon aria-hidden="true" />
          Research
        </h2>
        <div className="flex items-center gap-1">
          {items && items.length > 0 && (
            <DropdownMenu>
              <DropdownMenuTrigger asChild>
                <Button
                  variant="ghost"
                  size="xs"
                  disabled={busy.has('export')}
                  title="Export every report — summary, research and audit — as one file"
                >
                  {busy.has('export') && <Loader2Icon className="animate-spin" />}
                  Export all
                  <ChevronDownIcon />
                </Button>
              </DropdownMenuTrigger>
              <DropdownMenuContent>
                <DropdownMenuItem onSelect={() => exportAll('docx')}>Export as Word</DropdownMenuItem>
                <DropdownMenuItem onSelect={() => exportAll('pdf')}>Export as PDF</DropdownMenuItem>
              </DropdownMenuContent>
            </DropdownMenu>
          )}
          <Button variant="outline" size="xs" onClick={() => setCatalogueOpen(true)}>
            <PlusIcon aria-hidden="true" />
            Add
          </Button>
        </div>
      </div>
      <ErrorLine className="text-xs">{error}</ErrorLine>
      {savedPath && <SavedTo path={savedPath} />}
      <div className="-mx-2 min-h-0 flex-1 overflow-y-auto">
        {items === null ? (
          <p className="text-muted-foreground m-0 px-2 text-xs">Loading…</p>
        ) : items.length === 0 ? (
          <p className="text-muted-foreground m-0 px-2 text-xs">Agent findings collect here, each cited back to a source.</p>
        ) : (
          <ul className="m-0 grid gap-0.5 p-0">
            {items.map((item) => (
              <ReportRow
                key={item.cuid}
                item={item}
                highlighted={item.uuid === openReportUuid}
                expanded={expanded === item.cuid}
                comparables={comparables[item.cuid]}
                loadingComparables={loadingComparables === item.cuid}
                isBusy={isBusy}
                onOpen={() => onOpenReport(item)}
                onReview={() => setReviewTarget({ uuid: item.uuid, name: item.name })}
                onToggle={() => toggle(item)}
                onRetry={(action) => retry(item, action)}
                onCopy={() => copy(item.cuid, item.name, reportMarkdownOf(item))}
                onDownload={(format) => download(item.cuid, item.name, format, reportMarkdownOf(item), null, item.uuid)}
                onRemove={() => setRemoving(item)}
                onOpenComparable={(name) => onOpenComparable(item, name)}
                onCopyComparable={(c) => copy(comparableKey(item.cuid, c.itemIndex), c.name, async () => comparableReportMarkdown(c))}
                onDownloadComparable={(c, format) =>
                  download(comparableKey(item.cuid, c.itemIndex), c.name, format, async () => comparableReportMarkdown(c), c.itemIndex, item.uuid)
                }
                onRemoveComparable={(comparable) => setRemovingComparable({ report: item, comparable })}
              />
            ))}
          </ul>
        )}
      </div>

      <CatalogueDialog
        open={catalogueOpen}
        onOpenChange={setCatalogueOpen}
        onProject={statuses}
        subjectKind={projectSubjectKind}
        onRun={onCatalogueRun}
      />
      <RunDialog
        projectUuid={projectUuid}
        projectName={projectName}
        projectSubjectKind={projectSubjectKind}
        sku={runRequest?.sku ?? null}
        productName={runRequest?.name ?? ''}
        initialAnswers={runRequest?.focus ? { focus: runRequest.focus } : undefined}
        onOpenChange={(open) => !open && setRunRequest(null)}
        onStarted={researchStarted}
        onGateReady={(reportUuid) => setReviewTarget({ uuid: reportUuid, name: runRequest?.name ?? '' })}
      />
      <ComparableReview
        projectUuid={projectUuid}
        productName={reviewTarget?.name ?? ''}
        reportUuid={reviewTarget?.uuid ?? null}
        onOpenChange={(open) => !open && setReviewTarget(null)}
        onConfirmed={() => {
          setReviewTarget(null);
          researchStarted();
        }}
      />
      <ConfirmDialog
        open={!!removing}
        title="Remove this research?"
        description={`${removing?.name ?? ''} will be removed from this project, along with everything the chat learned from it. This cannot be undone.`}
        cancelLabel="Cancel"
        confirmLabel="Remove research"
        onCancel={() => setRemoving(null)}
        onConfirm={() => removing && void removeReport(removing)}
        focusAfterClose={() => panel.current}
      />
      <ConfirmDialog
        open={!!removingComparable}
        title="Remove this comparable?"
        description={`${removingComparable?.comparable.name ?? ''} will be removed from ${removingComparable?.report.name ?? ''}. The rest of the comparison is unaffected. This cannot be undone.`}
        cancelLabel="Cancel"
        confirmLabel="Remove comparable"
        onCancel={() => setRemovingComparable(null)}
        onConfirm={() => removingComparable && void removeComparable(removingComparable.report, removingComparable.comparable)}
        focusAfterClose={() => panel.current}
      />
    </section>
  );
}
