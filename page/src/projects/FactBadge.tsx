import { Badge } from '../lib/ui/badge';
import { cn } from '../lib/utils';
import type { BadgeLook } from './cardText';

const LOOKS: Record<BadgeLook, string> = {
  primary: 'border-primary/30 bg-primary/10 text-primary',
  muted: 'border-border bg-muted text-muted-foreground',
  warning: 'border-warning/35 bg-warning/12 text-warning',
};

/** A small badge in one of the intake's three looks (verified, neutral, worth checking). */
export function FactBadge({ look, children, title }: { look: BadgeLook; children: string; title?: string }) {
  return (
    <Badge variant="outline" title={title} data-look={look} className={cn('font-medium', LOOKS[look])}>
      {children}
    </Badge>
  );
}
