// The sources under an answer: one chip per cited document, opening its passages.
import { FileTextIcon, QuoteIcon } from 'lucide-react';
import { useMemo } from 'react';
import { renderMarkdown } from '../lib/markdown';
import { Button } from '../lib/ui/button';
import { Popover, PopoverContent, PopoverTrigger } from '../lib/ui/popover';
import { plural } from './format';
import type { ChatSource } from './types';

export function SourceList({ sources, onOpenDocument }: { sources: ChatSource[]; onOpenDocument?: (cuid: string) => void }) {
  if (sources.length === 0) return null;
  return (
    <div className="flex flex-wrap items-center gap-1.5" data-slot="source-list">
      <span className="text-muted-foreground mr-1 text-[10.5px] font-semibold tracking-wider uppercase">Sources</span>
      {sources.map((source, i) => (
        <SourceChip key={`${source.documentCuid ?? source.title}-${i}`} source={source} onOpenDocument={onOpenDocument} />
      ))}
    </div>
  );
}

export function SourceChip({ source, onOpenDocument }: { source: ChatSource; onOpenDocument?: (cuid: string) => void }) {
  const count = source.passages.length;
  const documentCuid = source.documentCuid;
  return (
    <Popover>
      <PopoverTrigger asChild>
        <button
          type="button"
          data-slot="source-chip"
          title={`${plural(count, 'passage')} from ${source.title}`}
          className="border-border bg-card text-muted-foreground hover:text-foreground hover:bg-muted inline-flex max-w-[260px] items-center gap-1.5 rounded-full border px-2.5 py-0.5 text-xs"
        >
          <QuoteIcon aria-hidden="true" className="size-3 shrink-0" />
          <span className="truncate">{source.title}</span>
          {count > 1 && <span className="text-muted-foreground shrink-0 tabular-nums">{count}</span>}
        </button>
      </PopoverTrigger>
      <PopoverContent align="start" className="w-[min(30rem,calc(100vw-4rem))] p-0">
        <div className="border-b px-4 py-2.5">
          <div className="truncate text-sm font-medium">{source.title}</div>
          <div className="text-muted-foreground text-xs">{plural(count, 'passage')}</div>
        </div>
        <SourcePassages passages={source.passages} />
        {documentCuid && onOpenDocument && (
          <div className="border-t px-2 py-1.5">
            <Button variant="ghost" size="sm" onClick={() => onOpenDocument(documentCuid)}>
              <FileTextIcon aria-hidden="true" />
              Open the full summary
            </Button>
          </div>
        )}
      </PopoverContent>
    </Popover>
  );
}

// Converted when the popover opens (its content mounts only then), not for every chip of a history.
function SourcePassages({ passages }: { passages: string[] }) {
  const rendered = useMemo(() => passages.map((p) => renderMarkdown(p)), [passages]);
  return (
    <div className="max-h-[22rem] overflow-y-auto px-4 py-3">
      {rendered.map((html, i) => (
        <div key={i}>
          {i > 0 && <hr className="my-3 border-t" />}
          <div className="md md-tight text-sm" dangerouslySetInnerHTML={{ __html: html }} />
        </div>
      ))}
    </div>
  );
}
