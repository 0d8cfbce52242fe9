// The confirmation that starts every runnable product of a project at once.
import { ConfirmDialog } from '../lib/ui/confirm-dialog';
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
    <ConfirmDialog
      open={open}
      tone="default"
      title={`Start ${one ? 'this research' : `all ${runnable.length} research agents`}?`}
      description={`${one ? 'This runs the agent below against' : 'This runs every agent below against'} ${projectName}. Findings arrive under Research, cited back to their sources.`}
      cancelLabel="Not yet"
      confirmLabel={one ? 'Start research' : 'Start all'}
      busy={busy}
      busyLabel={
        <>
          <Spinner />
          Starting…
        </>
      }
      error={error && `That did not start: ${error}`}
      onCancel={() => onOpenChange(false)}
      onConfirm={onStart}
    >
      <ul className="m-0 list-none divide-y rounded-md border p-0 text-sm">
        {runnable.map((product) => (
          <li key={product.cuid} className="px-3 py-2">
            {product.name}
          </li>
        ))}
      </ul>
    </ConfirmDialog>
  );
}
