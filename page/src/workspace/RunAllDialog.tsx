// The confirmation that starts every runnable product of a project at once.
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from '../lib/ui/alert-dialog';
import { Spinner } from './Spinner';
import type { ProjectProduct } from './types';

export const isRunnable = (product: ProjectProduct) => product.status === 'intended' || product.status === 'failed';

interface Props {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  projectName: string;
  products: ProjectProduct[];
  busy: boolean;
  error: string | null;
  onStart: () => void;
}

export function RunAllDialog({ open, onOpenChange, projectName, products, busy, error, onStart }: Props) {
  const runnable = products.filter(isRunnable);
  const one = runnable.length === 1;
  return (
    <AlertDialog open={open} onOpenChange={onOpenChange}>
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>{`Start ${one ? 'this research' : `all ${runnable.length} research agents`}?`}</AlertDialogTitle>
          <AlertDialogDescription>
            {`${one ? 'This runs the agent below against' : 'This runs every agent below against'} ${projectName}. Findings arrive under Research, cited back to their sources.`}
          </AlertDialogDescription>
        </AlertDialogHeader>
        <ul className="m-0 list-none divide-y rounded-md border p-0 text-sm">
          {runnable.map((product) => (
            <li key={product.cuid} className="px-3 py-2">
              {product.name}
            </li>
          ))}
        </ul>
        {error && <p className="text-destructive m-0 text-sm whitespace-pre-line">{`That did not start: ${error}`}</p>}
        <AlertDialogFooter>
          <AlertDialogCancel disabled={busy}>Not yet</AlertDialogCancel>
          <AlertDialogAction
            disabled={busy}
            onClick={(event) => {
              event.preventDefault();
              onStart();
            }}
          >
            {busy && <Spinner />}
            {busy ? 'Starting…' : one ? 'Start research' : 'Start all'}
          </AlertDialogAction>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
