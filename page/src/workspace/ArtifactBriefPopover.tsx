// What a document was asked to cover: the first thing the user said in its briefing.
import { InfoIcon } from 'lucide-react';
import { useState } from 'react';
import { artifactBriefHistory } from '../lib/nativeApi';
import { Button } from '../lib/ui/button';
import { Popover, PopoverContent, PopoverTrigger } from '../lib/ui/popover';
import { useLatestLoad } from '../lib/useLatestLoad';
import { Spinner } from './Spinner';
import type { BriefingTurn } from './types';

export function ArtifactBriefPopover({ projectUuid, cuid, title }: { projectUuid: string; cuid: string; title: string }) {
  const [text, setText] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const loader = useLatestLoad();

  const onOpenChange = (open: boolean) => {
    if (!open) {
      loader.cancel();
      return;
    }
    setText(null);
    setError(null);
    loader.run(() => artifactBriefHistory(projectUuid, cuid), {
      onValue: (answer) => {
        const turns = (answer as { turns?: BriefingTurn[] } | null)?.turns;
        const first = Array.isArray(turns) ? turns.find((t) => t.role === 'user') : undefined;
        setText(first?.content?.trim() || 'No description was captured for this document.');
      },
      onError: setError,
    });
  };

  return (
    <Popover onOpenChange={onOpenChange}>
      <PopoverTrigger asChild>
        <Button
          variant="ghost"
          size="icon-xs"
          title="What this document was asked to cover"
          aria-label={`What "${title}" was asked to cover`}
        >
          <InfoIcon aria-hidden="true" />
        </Button>
      </PopoverTrigger>
      <PopoverContent align="end" className="flex w-80 flex-col gap-2 p-3 text-sm" onClick={(e) => e.stopPropagation()}>
        <div className="truncate font-medium" title={title}>
          {title}
        </div>
        {error ? (
          <p role="alert" className="text-destructive m-0 text-xs">{error}</p>
        ) : text === null ? (
          <Spinner />
        ) : (
          <p className="text-muted-foreground m-0 max-h-60 overflow-y-auto text-xs whitespace-pre-line">{text}</p>
        )}
      </PopoverContent>
    </Popover>
  );
}
