import type { ComponentProps } from 'react';
import { cn } from '../utils';

/** The last folder and the name of a saved file: enough to find it, short enough for a narrow panel. */
export function shortSavedPath(path: string): string {
  return path.split(/[/\\]/).slice(-2).join('/');
}

/** Where a download went: the short path, the whole one as its tooltip. */
export function SavedTo({ path, className, ...props }: { path: string } & ComponentProps<'p'>) {
  return (
    <p data-slot="saved-to" className={cn('m-0 truncate text-xs text-muted-foreground', className)} title={path} {...props}>
      {`Saved to ${shortSavedPath(path)}`}
    </p>
  );
}
