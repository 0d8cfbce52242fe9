// Pieces both report readers draw: the header with its back button and tabs, the error screen, and
// the rendered-Markdown memo.
import { useMemo, type ReactNode } from 'react';
import { ArrowLeftIcon } from 'lucide-react';
import { renderMarkdown } from '../lib/markdown';
import { Button } from '../lib/ui/button';
import { TabsList, TabsTrigger } from '../lib/ui/tabs';
import { GONE_MESSAGE, hasText, isGoneMessage } from './readerState';

export type ReaderTab = 'summary' | 'research' | 'audit';

/** Rendered once per text; absent or blank text gives nothing. */
export function useRendered(text: string | null | undefined): string | null {
  return useMemo(() => (hasText(text) ? renderMarkdown(text) : null), [text]);
}

export function ReaderHeader({ backLabel, onBack, title, tabs }: { backLabel: string; onBack: () => void; title: string; tabs: boolean }) {
  return (
    <div className="grid shrink-0 gap-1 border-b px-2 pt-1">
      <div className="flex min-w-0 items-center gap-2">
        <Button variant="ghost" size="sm" onClick={onBack} className="max-w-[45%] shrink-0">
          <ArrowLeftIcon />
          <span className="truncate">{backLabel}</span>
        </Button>
        <h2 className="m-0 min-w-0 flex-1 truncate text-base font-semibold" title={title}>
          {title}
        </h2>
      </div>
      {tabs ? (
        <TabsList variant="line" className="mb-1 px-1">
          <TabsTrigger value="summary">
            Summary
          </TabsTrigger>
          <TabsTrigger value="research">
            Research
          </TabsTrigger>
          <TabsTrigger value="audit">
            Audit
          </TabsTrigger>
        </TabsList>
      ) : (
        <div className="h-1" />
      )}
    </div>
  );
}

/** A load failure: gone, or not loadable (with the raw text when asked). */
export function ReaderError({ error, showText, backLabel, onBack }: { error: string; showText: boolean; backLabel: string; onBack: () => void }) {
  const gone = isGoneMessage(error);
  return (
    <div className="grid justify-items-start gap-3 p-6" role="alert">
      <p className="m-0 text-sm">{gone ? GONE_MESSAGE : 'That report could not be loaded.'}</p>
      {!gone && showText && <p className="text-muted-foreground m-0 text-xs break-words">{error}</p>}
      <Button variant="outline" size="sm" onClick={onBack}>
        {backLabel}
      </Button>
    </div>
  );
}

export function ReaderBody({ children }: { children: ReactNode }) {
  // Focusable so the keyboard can scroll a report that holds no link.
  return (
    <div tabIndex={0} className="min-h-0 flex-1 overflow-y-auto px-6 py-5 rounded-md focus-visible:outline-2 focus-visible:outline-ring focus-visible:-outline-offset-2">
      {children}
    </div>
  );
}

export function Muted({ children }: { children: ReactNode }) {
  return <p className="text-muted-foreground m-0 text-sm">{children}</p>;
}
