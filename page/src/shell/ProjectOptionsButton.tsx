import type { ComponentProps } from 'react';
import { EllipsisVerticalIcon } from 'lucide-react';
import { cn } from '../lib/utils';

/** The rail row's options button: the trigger of the row's menu, and its stand-in until the menu's code is there. */
export function ProjectOptionsButton({ name, className, ...props }: ComponentProps<'button'> & { name: string }) {
  return (
    <button
      type="button"
      title="Project options"
      aria-label={`${name} options`}
      aria-haspopup="menu"
      {...props}
      className={cn(
        'absolute right-1 flex size-6 items-center justify-center rounded-md text-rail-muted opacity-0 group-hover/row:opacity-100 hover:bg-rail-hover focus-visible:opacity-100 data-[state=open]:opacity-100',
        className,
      )}
    >
      <EllipsisVerticalIcon className="size-3.5" />
    </button>
  );
}
