// An info button that opens a small popover; its clicks and keys stay inside (cards and rows that
// hold it react to their own).
import type { ReactNode } from 'react';
import { InfoIcon } from 'lucide-react';
import { Button } from '../lib/ui/button';
import { Popover, PopoverContent, PopoverTrigger } from '../lib/ui/popover';
import { cn } from '../lib/utils';

export interface InfoPopoverProps {
  label: string;
  title?: string;
  align: 'start' | 'end';
  className?: string;
  contentClassName?: string;
  children: ReactNode;
}

export function InfoPopover({ label, title, align, className, contentClassName, children }: InfoPopoverProps) {
  const stop = (e: { stopPropagation: () => void }) => e.stopPropagation();
  return (
    <Popover>
      <PopoverTrigger asChild>
        <Button variant="ghost" size="icon-xs" className={className} title={title} aria-label={label} onClick={stop} onKeyDown={stop}>
          <InfoIcon />
        </Button>
      </PopoverTrigger>
      <PopoverContent align={align} className={cn('grid gap-1.5 text-sm', contentClassName)} onClick={stop} onKeyDown={stop}>
        {children}
      </PopoverContent>
    </Popover>
  );
}
