// What a run was asked to establish, behind an info button at the end of its row.
import { InfoIcon } from 'lucide-react';
import { Button } from '../lib/ui/button';
import { Popover, PopoverContent, PopoverTrigger } from '../lib/ui/popover';

export function FocusPopover({ name, focus, className }: { name: string; focus?: string | null; className?: string }) {
  const text = typeof focus === 'string' ? focus.trim() : '';
  return (
    <Popover>
      <PopoverTrigger asChild>
        <Button
          variant="ghost"
          size="icon-xs"
          className={className}
          title="What this run was asked to establish"
          aria-label={`What "${name}" was asked to establish`}
        >
          <InfoIcon />
        </Button>
      </PopoverTrigger>
      <PopoverContent align="end" className="grid w-72 gap-1.5 text-sm">
        <div className="font-medium break-words">{name}</div>
        <p className="text-muted-foreground m-0 break-words whitespace-pre-wrap">{text || 'No description was captured for this run.'}</p>
      </PopoverContent>
    </Popover>
  );
}
