// The project's written documents (artifacts): their state, opening, creating, copying, downloading,
// writing the unfinished sections again and removal.
import {
  ChevronDownIcon,
  CircleAlertIcon,
  CopyIcon,
  FileTextIcon,
  InfoIcon,
  PlusIcon,
  RefreshCwIcon,
  Trash2Icon,
} from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { errorText } from '../lib/bridge';
import { copyText } from '../lib/clipboard';
import {
  artifactDownloadMarkdown,
  artifactExport,
  artifactGenerate,
  artifactGet,
  artifactRemove,
  artifactsList,
  documentsList,
  listenArtifactProgress,
  projectReports,
} from '../lib/nativeApi';
import { onPageEvent } from '../lib/pageEvents';
import { Alert, AlertDescription } from '../lib/ui/alert';
import { Button } from '../lib/ui/button';
import { ConfirmDialog } from '../lib/ui/confirm-dialog';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../lib/ui/dropdown-menu';
import { ErrorLine } from '../lib/ui/error-line';
import { Item, ItemActions, ItemContent, ItemGroup, ItemMedia } from '../lib/ui/item';
import { SavedTo } from '../lib/ui/saved-to';
import { toast } from '../lib/ui/sonner';
import { useLatestLoad } from '../lib/useLatestLoad';
import { useNativeEvent } from '../lib/useNativeEvent';
import { useStillShown } from '../lib/useStillShown';
import { cn, safeFileName } from '../lib/utils';
import { ArtifactBriefPopover } from './ArtifactBriefPopover';
import { artifactMarkdownFile, artifactStatusLine } from './format';
import { NewDocumentDialog } from './NewDocumentDialog';
import { PanelHeader } from './PanelHeader';
import { Spinner } from './Spinner';
import type { Artifact } from './types';

export const UNLOCK_POLL_MS = 6000;
export const GENERATING_POLL_MS = 10000;

interface Props {
  projectUuid: string;
  selectedCuid: string | null;
  onOpen: (cuid: string) => void;
  onGone: () => void;
}

const written = (status: string) => status !== 'draft' && status !== 'briefing' && status !== 'generating';

export function DocumentsPanel({ projectUuid, selectedCuid, onOpen, onGone }: Props) {
  const [artifacts, setArtifacts] = useState<Artifact[]>([]);
  const [unlocked, setUnlocked] = useState<boolean | null>(null);
  const [sectionOf, setSectionOf] = useState<Map<string, string>>(new Map());
  const rewriting = useRef(new Set<string>());
  const [rewritingShown, setRewritingShown] = useState<Set<string>>(new Set());
  const [error, setError] = useState<string | null>(null);
  const [savedPath, setSavedPath] = useState<string | null>(null);
  const [downloading, setDownloading] = useState<string | null>(null);
  const [copying, setCopying] = useState<string | null>(null);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [removal, setRemoval] = useState<Artifact | null>(null);
  const listLoad = useLatestLoad();
  const unlockLoad = useLatestLoad();
  const stillShown = useStillShown(projectUuid);
  const current = useRef({ projectUuid, selectedCuid, onGone });
  current.current = { projectUuid, selectedCuid, onGone };

  const load = useCallback(() => {
    const asked = projectUuid;
    listLoad.run(() => artifactsList(asked), {
      onValue: (answer) => {
        const list = (answer as { artifacts?: Artifact[] } | null)?.artifacts;
        if (!Array.isArray(list)) return;
        setArtifacts(list);
        const open = current.current.selectedCuid;
        if (open && !list.some((a) => a.cuid === open)) current.current.onGone();
      },
      onError: setError,
    });
  }, [listLoad, projectUuid]);
  const latestLoad = useRef(load);
  const panel = useRef<HTMLElement>(null);
  latestLoad.current = load;

  useEffect(() => {
    load();
  }, [load, selectedCuid]);

  useEffect(() => {
    setArtifacts([]);
    setError(null);
    setSavedPath(null);
    setUnlocked(null);
    // Runs before the next project's first load starts: nothing asked for this project lands there.
    return listLoad.cancel;
  }, [projectUuid, listLoad]);

  // The unlock check: a finished report or any upload; repeated until unlocked.
  useEffect(() => {
    if (unlocked) return;
    const asked = projectUuid;
    const check = () => {
      if (unlockLoad.busy()) return;
      unlockLoad.run(() => Promise.all([projectReports(asked), documentsList(asked)]), {
        onValue: ([reports, documents]) => {
          const items = (reports as { items?: { status?: string }[] } | null)?.items ?? [];
          const docs = (documents as { documents?: unknown[] } | null)?.documents ?? [];
          setUnlocked(items.some((r) => r.status === 'complete') || docs.length > 0);
        },
      });
    };
    check();
    const timer = setInterval(check, UNLOCK_POLL_MS);
    return () => {
      clearInterval(timer);
      unlockLoad.cancel();
    };
  }, [projectUuid, unlocked, unlockLoad]);

  useEffect(
    () => onPageEvent('project:document-created', (detail) => detail === current.current.projectUuid && latestLoad.current()),
    [],
  );

  const anyGenerating = useMemo(() => artifacts.some((a) => a.status === 'generating'), [artifacts]);
  useEffect(() => {
    if (!anyGenerating) return;
    const timer = setInterval(() => {
      if (!listLoad.busy()) latestLoad.current();
    }, GENERATING_POLL_MS);
    return () => clearInterval(timer);
  }, [anyGenerating, projectUuid, listLoad]);

  useNativeEvent(listenArtifactProgress, (event, payload) => {
    const key = payload.key;
    const cuid = payload.artifactCuid;
    if (event !== 'section' || typeof key !== 'string' || typeof cuid !== 'string') return;
    setSectionOf((map) => new Map(map).set(cuid, key));
  });

  // An action's failure text and saved path are shown only while the panel still shows the project
  // it was started for; its running marks are cleared wherever the panel is by then.
  const rewrite = async (artifact: Artifact) => {
    if (rewriting.current.has(artifact.cuid)) return;
    const asked = projectUuid;
    rewriting.current.add(artifact.cuid);
    setRewritingShown(new Set(rewriting.current));
    setError(null);
    try {
      await artifactGenerate(asked, artifact.cuid);
    } catch (e) {
      if (stillShown(asked)) setError(errorText(e));
    }
    rewriting.current.delete(artifact.cuid);
    setRewritingShown(new Set(rewriting.current));
    setSectionOf((map) => {
      const next = new Map(map);
      next.delete(artifact.cuid);
      return next;
    });
    latestLoad.current();
  };

  const remove = async (artifact: Artifact) => {
    const asked = projectUuid;
    setRemoval(null);
    try {
      await artifactRemove(asked, artifact.cuid);
      if (artifact.cuid === current.current.selectedCuid) current.current.onGone();
    } catch (e) {
      if (stillShown(asked)) setError(errorText(e));
    }
    latestLoad.current();
  };

  const copy = async (artifact: Artifact) => {
    const asked = projectUuid;
    setError(null);
    setCopying(artifact.cuid);
    try {
      const answer = (await artifactGet(asked, artifact.cuid)) as { artifact?: Artifact } | null;
      await copyText((answer?.artifact?.markdown ?? '').trim());
      toast.success(`${artifact.title} content saved to your clipboard.`);
    } catch (e) {
      if (stillShown(asked)) setError(errorText(e));
    } finally {
      setCopying((running) => (running === artifact.cuid ? null : running));
    }
  };

  const download = async (artifact: Artifact, format: 'docx' | 'pdf' | 'md') => {
    const asked = projectUuid;
    setError(null);
    setSavedPath(null);
    setDownloading(artifact.cuid);
    try {
      let path: string | null;
      if (format === 'md') {
        const answer = (await artifactGet(asked, artifact.cuid)) as { artifact?: Artifact } | null;
        const title = answer?.artifact?.title ?? artifact.title;
        path = await artifactDownloadMarkdown(artifactMarkdownFile(title, answer?.artifact?.markdown), safeFileName(title, 'md'));
      } else path = await artifactExport(asked, artifact.cuid, format);
      if (path && stillShown(asked)) setSavedPath(path);
    } catch (e) {
      if (stillShown(asked)) setError(errorText(e));
    } finally {
      setDownloading((running) => (running === artifact.cuid ? null : running));
    }
  };

  return (
    <section
      ref={panel}
      tabIndex={-1}
      className="flex h-full min-h-0 flex-col gap-2 px-3 py-3 focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-ring"
      data-slot="documents-panel"
      aria-label="Documents"
    >
      <PanelHeader icon={<FileTextIcon aria-hidden="true" />} title="Documents">
        <Button
          variant="outline"
          size="xs"
          disabled={!unlocked}
          title={unlocked ? undefined : 'Finish a report or add a file first — see below'}
          onClick={() => setDialogOpen(true)}
        >
          <PlusIcon aria-hidden="true" />
          New
        </Button>
      </PanelHeader>
      {/* Focusable so the keyboard can scroll a long list. */}
      <div tabIndex={0} aria-label="Documents" className="min-h-0 flex-1 overflow-y-auto rounded-md focus-visible:outline-2 focus-visible:outline-ring">
        {artifacts.length === 0 ? (
          unlocked ? (
            <p className="text-muted-foreground m-0 text-xs">Memos, reports and briefs written from this project's own material.</p>
          ) : (
            <Alert variant="info">
              <InfoIcon aria-hidden="true" />
              <AlertDescription>
                Documents are written from this project's own research and uploads, so this section unlocks once a report has
                finished or a file's been added. Add either first, and you'll be able to create one here.
              </AlertDescription>
            </Alert>
          )
        ) : (
          <ItemGroup className="gap-0.5">
            {artifacts.map((artifact) => {
              const status = rewritingShown.has(artifact.cuid) ? 'generating' : artifact.status;
              const shown = { ...artifact, status };
              const busy = downloading === artifact.cuid || copying === artifact.cuid;
              const failed = status === 'failed';
              return (
                <Item
                  key={artifact.cuid}
                  role="listitem"
                  size="sm"
                  variant={artifact.cuid === selectedCuid ? 'muted' : 'default'}
                  aria-current={artifact.cuid === selectedCuid || undefined}
                  className="hover:bg-accent/60 relative cursor-pointer flex-nowrap gap-2 px-2 py-1.5"
                  onClick={() => onOpen(artifact.cuid)}
                >
                  <ItemMedia>
                    {status === 'generating' ? (
                      <Spinner className="text-muted-foreground" />
                    ) : failed ? (
                      <CircleAlertIcon aria-hidden="true" className="text-destructive size-4" />
                    ) : (
                      <FileTextIcon aria-hidden="true" className="text-muted-foreground size-4" />
                    )}
                  </ItemMedia>
                  <ItemContent className="min-w-0 gap-0">
                    <span className="truncate text-[13px]">{artifact.title}</span>
                    <span className={cn('truncate text-[11px]', failed ? 'text-destructive' : 'text-muted-foreground')}>
                      {artifactStatusLine(shown, sectionOf.get(artifact.cuid))}
                    </span>
                  </ItemContent>
                  <ItemActions
                    className="bg-background/95 absolute top-1/2 right-1 -translate-y-1/2 gap-0.5 rounded-md opacity-0 transition-opacity group-focus-within/item:opacity-100 group-hover/item:opacity-100"
                    onClick={(e) => e.stopPropagation()}
                  >
                    {(written(status) || status === 'generating') && (
                      <div className="flex">
                        <Button
                          variant="ghost"
                          size="icon-xs"
                          title="Copy raw markdown"
                          aria-label="Copy raw markdown"
                          disabled={busy}
                          onClick={() => copy(artifact)}
                        >
                          {copying === artifact.cuid ? <Spinner className="size-3" /> : <CopyIcon aria-hidden="true" />}
                        </Button>
                        <DropdownMenu>
                          <DropdownMenuTrigger asChild>
                            <Button variant="ghost" size="icon-xs" title="Download as…" aria-label="Download as…" disabled={busy}>
                              {downloading === artifact.cuid ? (
                                <Spinner className="size-3" />
                              ) : (
                                <ChevronDownIcon aria-hidden="true" />
                              )}
                            </Button>
                          </DropdownMenuTrigger>
                          <DropdownMenuContent>
                            <DropdownMenuItem onSelect={() => download(artifact, 'docx')}>Download Word</DropdownMenuItem>
                            <DropdownMenuItem onSelect={() => download(artifact, 'pdf')}>Download PDF</DropdownMenuItem>
                            <DropdownMenuItem onSelect={() => download(artifact, 'md')}>Download MD</DropdownMenuItem>
                          </DropdownMenuContent>
                        </DropdownMenu>
                      </div>
                    )}
                    {(status === 'failed' || status === 'partial') && (
                      <Button
                        variant="ghost"
                        size="icon-xs"
                        title="Try the unfinished sections again"
                        aria-label="Try the unfinished sections again"
                        onClick={() => rewrite(artifact)}
                      >
                        <RefreshCwIcon aria-hidden="true" />
                      </Button>
                    )}
                    <Button variant="ghost" size="icon-xs" title="Remove" aria-label="Remove" onClick={() => setRemoval(artifact)}>
                      <Trash2Icon aria-hidden="true" />
                    </Button>
                    <ArtifactBriefPopover projectUuid={projectUuid} cuid={artifact.cuid} title={artifact.title} />
                  </ItemActions>
                </Item>
              );
            })}
          </ItemGroup>
        )}
        <ErrorLine className="mt-2 text-xs whitespace-pre-line">{error}</ErrorLine>
        {savedPath && <SavedTo path={savedPath} className="mt-1" />}
      </div>
      <NewDocumentDialog
        open={dialogOpen}
        onOpenChange={setDialogOpen}
        projectUuid={projectUuid}
        onCreated={(cuid) => {
          latestLoad.current();
          onOpen(cuid);
        }}
      />
      <ConfirmDialog
        open={removal !== null}
        title={`Remove "${removal?.title ?? ''}"?`}
        description="The document and its sections are removed. The material it was written from is not touched."
        cancelLabel="Keep"
        confirmLabel="Remove"
        onCancel={() => setRemoval(null)}
        onConfirm={() => removal && remove(removal)}
        focusAfterClose={() => panel.current}
      />
    </section>
  );
}
