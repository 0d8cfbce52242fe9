// A failure's text where the action that failed is, in the destructive colour.
import { cn } from '../lib/utils';

export function ErrorLine({ text, className }: { text: string | null | undefined; className?: string }) {
  if (!text) return null;
  return (
    <p className={cn('text-destructive m-0 text-sm break-words', className)} role="alert">
      {text}
    </p>
  );
}
