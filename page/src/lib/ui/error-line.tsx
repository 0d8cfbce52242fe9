import type { ComponentProps } from 'react';
import { cn } from '../utils';

/** A failure's text where the action that failed is, in the destructive colour and announced; nothing when there is none. */
export function ErrorLine({ className, children, ...props }: ComponentProps<'p'>) {
  if (children === null || children === undefined || children === false || children === '') return null;
  return (
    <p data-slot="error-line" role="alert" className={cn('m-0 text-sm wrap-anywhere text-destructive', className)} {...props}>
      {children}
    </p>
  );
}
