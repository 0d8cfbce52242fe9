// One block of rendered service Markdown whose citation chips open a preview of the cited page
// instead of following the link.
import { useCallback, useEffect, useRef, useState, type MouseEvent } from 'react';
import { ArrowUpRightIcon, Loader2Icon, TableIcon } from 'lucide-react';
import { linkPreview, openExternal } from '../lib/nativeApi';
import { NotableRegion } from '../lib/noteCapture/NotableRegion';
import type { LinkPreview } from '../lib/types';
import { Button } from '../lib/ui/button';
import { Popover, PopoverAnchor, PopoverContent } from '../lib/ui/popover';
import { useLatestLoad } from '../lib/useLatestLoad';
import { citationHost, isCompanyDatabaseCitation, type OpenCitation } from './citations';

export interface NoteOrigin {
  source: 'report';
  label: string;
  projectUuid: string;
}

export interface CitedMarkdownProps {
  /** Output of renderMarkdown. */
  html: string;
  className?: string;
  /** A second label that names the company database. */
  datafeedLabel?: string | null;
  onOpenDatafeed?: () => void;
  notable?: NoteOrigin | null;
}

export function CitedMarkdown({ html, className = 'md text-sm', datafeedLabel, onOpenDatafeed, notable }: CitedMarkdownProps) {
  const blockRef = useRef<HTMLDivElement>(null);
  const [citation, setCitation] = useState<OpenCitation | null>(null);
  const [preview, setPreview] = useState<LinkPreview | null>(null);
  const [loading, setLoading] = useState(false);
  const previewLoad = useLatestLoad();
  const isDatabase = !!citation && isCompanyDatabaseCitation(citation.label, datafeedLabel);

  const clearOpenMarks = () => {
    blockRef.current?.querySelectorAll('a[data-citation][data-open]').forEach((link) => link.removeAttribute('data-open'));
  };

  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    const target = event.target instanceof Element ? event.target : null;
    const link = target?.closest('a[data-citation]');
    if (!link || !blockRef.current?.contains(link)) return;
    event.preventDefault();
    clearOpenMarks();
    link.setAttribute('data-open', '');
    const rect = link.getBoundingClientRect();
    setCitation({
      url: link.getAttribute('href') ?? '',
      index: link.getAttribute('data-index') ?? '',
      label: link.getAttribute('data-label') ?? '',
      rect: { top: rect.top, left: rect.left, width: rect.width, height: rect.height },
    });
  };

  const close = useCallback(() => {
    clearOpenMarks();
    setCitation(null);
  }, []);

  // Every opening asks again (the native side caches); only the open citation's answer is kept.
  useEffect(() => {
    setPreview(null);
    if (!citation || isDatabase || !citation.url) {
      previewLoad.cancel();
      setLoading(false);
      return;
    }
    setLoading(true);
    previewLoad.run(() => linkPreview(citation.url), {
      onValue: (value) => {
        setPreview(value && typeof value === 'object' ? value : null);
        setLoading(false);
      },
      onError: () => setLoading(false),
    });
    return previewLoad.cancel;
  }, [citation, isDatabase, previewLoad]);

  const block = (
    <div ref={blockRef} className={className} onClick={onClick} dangerouslySetInnerHTML={{ __html: html }} />
  );

  return (
    <>
      {notable ? (
        <NotableRegion source={notable.source} label={notable.label} projectUuid={notable.projectUuid}>
          {block}
        </NotableRegion>
      ) : (
        block
      )}
      <Popover open={!!citation} onOpenChange={(open) => !open && close()}>
        {citation && (
          <PopoverAnchor asChild>
            <div
              aria-hidden
              className="pointer-events-none fixed"
              style={{ top: citation.rect.top, left: citation.rect.left, width: citation.rect.width, height: citation.rect.height }}
            />
          </PopoverAnchor>
        )}
        {citation && (
          <PopoverContent align="start" className="w-[min(26rem,calc(100vw-4rem))] p-0" data-testid="link-preview">
            <LinkPreviewPopover
              citation={citation}
              isDatabase={isDatabase}
              preview={preview}
              loading={loading}
              onOpenDatafeed={onOpenDatafeed}
              onClose={close}
            />
          </PopoverContent>
        )}
      </Popover>
    </>
  );
}

interface LinkPreviewPopoverProps {
  citation: OpenCitation;
  isDatabase: boolean;
  preview: LinkPreview | null;
  loading: boolean;
  onOpenDatafeed?: () => void;
  onClose: () => void;
}

/** The popover's content: a company-database note, or the cited page's preview. */
export function LinkPreviewPopover({ citation, isDatabase, preview, loading, onOpenDatafeed, onClose }: LinkPreviewPopoverProps) {
  if (isDatabase) {
    return (
      <div className="grid gap-2 p-4">
        <div className="text-sm font-semibold">Company database record</div>
        <p className="text-muted-foreground m-0 text-sm">
          A third-party company database, not a public page. The values it supplied for this company are shown in full under
          Research.
        </p>
        {onOpenDatafeed && (
          <Button
            size="sm"
            variant="outline"
            className="justify-self-start"
            onClick={() => {
              onOpenDatafeed();
              onClose();
            }}
          >
            <TableIcon />
            Show the entity record
          </Button>
        )}
      </div>
    );
  }
  const title = preview?.title && preview.title !== citation.label ? preview.title : null;
  const description = preview?.description || null;
  return (
    <div className="grid">
      <div className="flex items-start gap-3 border-b px-4 py-3">
        <span className="text-muted-foreground pt-0.5 text-xs tabular-nums">{citation.index}</span>
        <div className="min-w-0 flex-1">
          <div className="truncate text-sm font-medium" title={citation.label}>
            {citation.label}
          </div>
          <div className="text-muted-foreground truncate text-xs">{citationHost(citation.url)}</div>
        </div>
      </div>
      <div className="grid gap-1 px-4 py-3 text-sm">
        {loading ? (
          <span className="text-muted-foreground inline-flex items-center gap-2">
            <Loader2Icon className="size-4 animate-spin" />
            Reading the page…
          </span>
        ) : description || preview?.title ? (
          <>
            {title && <div className="font-medium">{title}</div>}
            {description && <p className="text-muted-foreground m-0">{description}</p>}
          </>
        ) : (
          <p className="text-muted-foreground m-0">{preview?.note || 'No preview available for this page.'}</p>
        )}
      </div>
      <div className="px-4 pb-3">
        <Button
          size="sm"
          variant="outline"
          onClick={() => {
            if (citation.url) openExternal(citation.url).catch(() => undefined);
            onClose();
          }}
        >
          <ArrowUpRightIcon />
          Open in browser
        </Button>
      </div>
    </div>
  );
}
