import { cn } from '../lib/utils';
import { groupSteps, trailLineText } from './cardText';
import type { ActivityStep } from './intakeTypes';

/** The steps of a company resolution; while live the newest line is lit and pulses. */
export function ActivityTrail({ steps, live }: { steps: readonly ActivityStep[]; live: boolean }) {
  const lines = groupSteps(steps);
  return (
    <ol data-slot="activity-trail" className="m-0 flex list-none flex-col gap-1 border-l-2 border-border py-0.5 pl-3 text-[13px]">
      {lines.map((line, i) => {
        const current = live && i === lines.length - 1;
        return (
          <li
            key={i}
            className={cn('flex items-center gap-2 leading-snug', current ? 'text-foreground' : 'text-muted-foreground')}
          >
            {current && (
              <span aria-hidden="true" className="size-1.5 shrink-0 rounded-full bg-primary motion-safe:animate-pulse" />
            )}
            <span>{trailLineText(line)}</span>
          </li>
        );
      })}
    </ol>
  );
}
