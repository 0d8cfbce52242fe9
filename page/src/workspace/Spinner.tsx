import { LoaderCircleIcon } from 'lucide-react';
import { cn } from '../lib/utils';

/** The circular loader that spins while work runs. */
export function Spinner({ className }: { className?: string }) {
  return <LoaderCircleIcon aria-hidden="true" className={cn('size-4 shrink-0 animate-spin', className)} />;
}
