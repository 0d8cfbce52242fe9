import { PinOffIcon } from 'lucide-react';
import type { Project } from '../lib/types';
import { nonEmptyText } from '../lib/utils';

export interface PinnedProjectCardProps {
  project: Project;
  onOpen: () => void;
  onUnpin: () => void;
}

/** One pinned project: the card opens it; the corner button, shown on hover or focus, unpins it. */
export function PinnedProjectCard({ project, onOpen, onUnpin }: PinnedProjectCardProps) {
  const name = nonEmptyText(project.name) ?? 'Untitled project';
  const ticker = nonEmptyText(project.primaryEntity?.listing?.ticker);
  const description = nonEmptyText(project.primaryEntity?.description);
  return (
    <div
      data-slot="pinned-project-card"
      className="group/card bg-card text-card-foreground border-border hover:border-muted-foreground/50 relative min-w-0 rounded-lg border transition-colors"
    >
      <button
        type="button"
        onClick={onOpen}
        className="flex h-full w-full min-w-0 flex-col items-start gap-1.5 rounded-lg border-0 bg-transparent p-4 text-left"
      >
        <span className="flex w-full min-w-0 items-center gap-2 pr-7">
          <span className="truncate text-[15px] font-semibold">{name}</span>
          {ticker && (
            <span className="border-border text-muted-foreground shrink-0 rounded border px-1.5 py-px font-mono text-[11px] font-semibold">
              {ticker}
            </span>
          )}
        </span>
        {description && <span className="text-muted-foreground line-clamp-2 text-[13px] leading-snug">{description}</span>}
      </button>
      <button
        type="button"
        title="Unpin"
        aria-label={`Unpin ${nonEmptyText(project.name) ?? ''}`}
        onClick={onUnpin}
        className="text-muted-foreground hover:bg-accent hover:text-foreground focus-visible:outline-ring absolute top-2.5 right-2.5 inline-flex size-7 items-center justify-center rounded-md border-0 bg-transparent p-0 opacity-0 transition-opacity group-hover/card:opacity-100 focus-visible:opacity-100 focus-visible:outline-2"
      >
        <PinOffIcon className="size-4" aria-hidden="true" />
      </button>
    </div>
  );
}
