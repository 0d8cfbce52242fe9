// The project's uploaded documents: their processing state, live upload progress, download, details
// and removal. A readable document opens its summary in the left pane.
import { DownloadIcon, FileTextIcon, LockIcon, PlusIcon, Trash2Icon, TriangleAlertIcon } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { errorText } from '../lib/bridge';
import { documentsDownload, documentsList, documentsRemove, listenDocumentUploadProgress } from '../lib/nativeApi';
import type { UploadProgress } from '../lib/types';
import { Alert, AlertDescription } from '../lib/ui/alert';
import { Button } from '../lib/ui/button';
import { ConfirmDialog } from '../lib/ui/confirm-dialog';
import { ErrorLine } from '../lib/ui/error-line';
import { Item, ItemActions, ItemContent, ItemGroup, ItemMedia } from '../lib/ui/item';
import { SavedTo } from '../lib/ui/saved-to';
import { useLatestLoad } from '../lib/useLatestLoad';
import { useNativeEvent } from '../lib/useNativeEvent';
import { useStillShown } from '../lib/useStillShown';
import { cn } from '../lib/utils';
import { DocumentDetailsPopover } from './DocumentDetailsPopover';
import { DocumentStatusBadge } from './DocumentStatusBadge';
import {
  documentPhase,
  documentShownName,
  failureLines,
  formatFileSize,
  uploadProgressLine,
} from './format';
import { PanelHeader } from './PanelHeader';
import { pickAndUploadDocuments } from './pickAndUploadDocuments';
import { Spinner } from './Spinner';
import type { UploadedDocument } from './types';

export const UPLOADS_POLL_MS = 5000;
export const UPLOADS_NOTICE =
  "Files you add here are indexed and searchable from the chat, and stay private to this project — Tavlo never trains on what you upload, exposes it to public systems, or shares it elsewhere. It's used only to help with your own research. One thing worth a quick check: if a file holds another organization's confidential information, make sure sharing it here doesn't run into an NDA you're under.";

interface Props {
  projectUuid: string;
  selectedCuid: string | null;
  onSelect: (cuid: string | null) => void;
}

export function UploadsPanel({ projectUuid, selectedCuid, onSelect }: Props) {
  const [documents, setDocuments] = useState<UploadedDocument[] | null>(null);
  const [progress, setProgress] = useState<UploadProgress | null>(null);
  const [removal, setRemoval] = useState<UploadedDocument | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [savedPath, setSavedPath] = useState<string | null>(null);
  const listLoad = useLatestLoad();
  const stillShown = useStillShown(projectUuid);

  // An older answer never replaces a newer one's: every load goes through the one guard.
  const load = useCallback(() => {
    const projectAsked = projectUuid;
    listLoad.run(() => documentsList(projectAsked), {
      onValue: (answer) => {
        const list = (answer as { documents?: UploadedDocument[] } | null)?.documents;
        if (Array.isArray(list)) setDocuments(list);
      },
      onError: setError,
    });
  }, [listLoad, projectUuid]);
  const latestLoad = useRef(load);
  const list = useRef<HTMLDivElement>(null);
  latestLoad.current = load;

  useEffect(() => {
    setDocuments(null);
    setError(null);
    setSavedPath(null);
    load();
    return listLoad.cancel; // a list asked for this project never lands on the next one
  }, [load, listLoad]);

  const anyBusy = useMemo(() => (documents ?? []).some((doc) => documentPhase(doc).busy), [documents]);
  useEffect(() => {
    if (!anyBusy) return;
    const timer = setInterval(() => {
      if (!listLoad.busy()) latestLoad.current();
    }, UPLOADS_POLL_MS);
    return () => clearInterval(timer);
  }, [anyBusy, projectUuid, listLoad]);

  useNativeEvent(listenDocumentUploadProgress, (event) => {
    setProgress(event.phase === 'done' && event.index === event.total - 1 ? null : event);
    if (event.phase === 'done') latestLoad.current();
  });

  // An action's outcome is shown only while the panel still shows the project it was made for; the
  // progress line and the reload are every upload's, whichever project is shown.
  const add = async () => {
    const asked = projectUuid;
    setError(null);
    try {
      const result = await pickAndUploadDocuments(asked);
      if (!result.cancelled && result.failures.length > 0 && stillShown(asked)) setError(failureLines(result.failures));
    } catch (e) {
      if (stillShown(asked)) setError(errorText(e));
    }
    setProgress(null);
    latestLoad.current();
  };

  const download = async (doc: UploadedDocument) => {
    const asked = projectUuid;
    setError(null);
    try {
      const path = await documentsDownload(asked, doc.cuid, documentShownName(doc));
      if (path && stillShown(asked)) setSavedPath(path);
    } catch (e) {
      if (stillShown(asked)) setError(errorText(e));
    }
  };

  const confirmRemoval = async () => {
    const doc = removal;
    if (!doc) return;
    const asked = projectUuid;
    setRemoval(null);
    setError(null);
    if (doc.cuid === selectedCuid) onSelect(null);
    try {
      await documentsRemove(asked, doc.cuid);
    } catch (e) {
      if (stillShown(asked)) setError(`Could not remove ${doc.name}: ${errorText(e)}`);
    }
    latestLoad.current();
  };

  return (
    <section className="flex h-full min-h-0 flex-col gap-2 px-3 py-3" data-slot="uploads-panel" aria-label="Uploads">
      <PanelHeader icon={<LockIcon aria-hidden="true" />} title="Uploads">
        <Button variant="outline" size="xs" disabled={progress !== null} onClick={add}>
          {progress ? <Spinner className="size-3" /> : <PlusIcon aria-hidden="true" />}
          Add
        </Button>
      </PanelHeader>
      {progress && (
        <p role="status" className="text-muted-foreground m-0 truncate text-xs" data-slot="upload-progress">
          {uploadProgressLine(progress)}
        </p>
      )}
      <ErrorLine className="text-xs whitespace-pre-line">{error}</ErrorLine>
      {savedPath && <SavedTo path={savedPath} />}
      {/* Focusable so the keyboard can scroll a long list; named after the panel for screen readers. */}
      <div
        ref={list}
        tabIndex={0}
        aria-label="Uploads"
        className="min-h-0 flex-1 overflow-y-auto rounded-md focus-visible:outline-2 focus-visible:outline-ring"
      >
        {documents === null ? (
          <p className="text-muted-foreground m-0 text-xs">Loading…</p>
        ) : documents.length === 0 && !progress ? (
          <Alert variant="warning">
            <TriangleAlertIcon aria-hidden="true" />
            <AlertDescription>{UPLOADS_NOTICE}</AlertDescription>
          </Alert>
        ) : (
          <ItemGroup className="gap-0.5">
            {documents.map((doc) => (
              <DocumentRow
                key={doc.cuid}
                doc={doc}
                selected={doc.cuid === selectedCuid}
                onSelect={() => onSelect(doc.cuid === selectedCuid ? null : doc.cuid)}
                onDownload={() => download(doc)}
                onRemove={() => setRemoval(doc)}
              />
            ))}
          </ItemGroup>
        )}
      </div>
      <ConfirmDialog
        open={removal !== null}
        title="Remove this document?"
        description={`${removal ? documentShownName(removal) : ''} will be removed from this project, along with its summary and everything the chat learned from it. This cannot be undone.`}
        cancelLabel="Cancel"
        confirmLabel="Remove document"
        onCancel={() => setRemoval(null)}
        onConfirm={confirmRemoval}
        focusAfterClose={() => list.current}
      />
    </section>
  );
}

function DocumentRow({
  doc,
  selected,
  onSelect,
  onDownload,
  onRemove,
}: {
  doc: UploadedDocument;
  selected: boolean;
  onSelect: () => void;
  onDownload: () => void;
  onRemove: () => void;
}) {
  const phase = documentPhase(doc);
  const size = formatFileSize(doc.fileSize);
  return (
    <Item
      role="listitem"
      size="sm"
      variant={selected ? 'muted' : 'default'}
      aria-current={selected || undefined}
      title={phase.readable ? doc.name : `${doc.name} — ${phase.label}`}
      className={cn('relative flex-nowrap gap-2 px-2 py-1.5', phase.readable && 'hover:bg-accent/60 cursor-pointer')}
      onClick={phase.readable ? onSelect : undefined}
    >
      <ItemMedia>
        <FileTextIcon aria-hidden="true" className="text-muted-foreground size-4" />
      </ItemMedia>
      <ItemContent className="min-w-0">
        <span className={cn('truncate text-[13px]', !phase.readable && 'text-muted-foreground')}>{documentShownName(doc)}</span>
      </ItemContent>
      <DocumentStatusBadge doc={doc} phase={phase} />
      <ItemActions
        className="bg-background/95 absolute top-1/2 right-1 -translate-y-1/2 gap-0.5 rounded-md opacity-0 transition-opacity group-focus-within/item:opacity-100 group-hover/item:opacity-100"
        onClick={(e) => e.stopPropagation()}
      >
        <Button
          variant="ghost"
          size="icon-xs"
          aria-label={`Download ${doc.name}`}
          title={size ? `Download original · ${size}` : 'Download original'}
          onClick={onDownload}
        >
          <DownloadIcon aria-hidden="true" />
        </Button>
        <Button variant="ghost" size="icon-xs" aria-label={`Remove ${doc.name}`} title="Remove" onClick={onRemove}>
          <Trash2Icon aria-hidden="true" />
        </Button>
        <DocumentDetailsPopover doc={doc} phase={phase} />
      </ItemActions>
    </Item>
  );
}
