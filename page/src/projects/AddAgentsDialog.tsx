import { useEffect, useMemo, useState } from 'react';
import { Loader2Icon } from 'lucide-react';
import * as nativeApi from '../lib/nativeApi';
import { Button } from '../lib/ui/button';
import { Checkbox } from '../lib/ui/checkbox';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../lib/ui/dialog';
import { ErrorLine } from '../lib/ui/error-line';
import { Input } from '../lib/ui/input';
import { useLatestLoad } from '../lib/useLatestLoad';
import { cn } from '../lib/utils';
import type { CatalogueProduct } from './intakeTypes';

export interface AddAgentsDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Skus already on the plan. */
  heldSkus: readonly string[];
  onAdd: (products: CatalogueProduct[]) => void;
}

function productsOf(answer: unknown): CatalogueProduct[] {
  const products = (answer as { products?: unknown } | null)?.products;
  return Array.isArray(products)
    ? products.filter((p): p is CatalogueProduct => p !== null && typeof p === 'object' && typeof p.sku === 'string')
    : [];
}

/** Products shown: public ones and those on the plan, filtered by the search text, by name. */
export function shownProducts(catalogue: readonly CatalogueProduct[], held: readonly string[], search: string) {
  const needle = search.trim().toLowerCase();
  return catalogue
    .filter((p) => p.isPublic === true || held.includes(p.sku))
    .filter(
      (p) =>
        !needle ||
        String(p.name ?? '').toLowerCase().includes(needle) ||
        String(p.description ?? '').toLowerCase().includes(needle),
    )
    .sort((a, b) => String(a.name ?? '').localeCompare(String(b.name ?? '')));
}

/** The catalogue picker; the catalogue loads on the first opening and is kept for later ones. */
export function AddAgentsDialog({ open, onOpenChange, heldSkus, onAdd }: AddAgentsDialogProps) {
  const [catalogue, setCatalogue] = useState<CatalogueProduct[] | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [picked, setPicked] = useState<ReadonlySet<string>>(new Set());
  const [search, setSearch] = useState('');
  const load = useLatestLoad();

  useEffect(() => {
    if (!open) {
      load.cancel(); // an answer arriving after the dialog closed is dropped
      setLoading(false);
      return;
    }
    setPicked(new Set());
    setSearch('');
    if (catalogue !== null) return;
    setError(null);
    setLoading(true);
    load.run(nativeApi.catalogueList, {
      onValue: (answer) => {
        setCatalogue(productsOf(answer));
        setLoading(false);
      },
      onError: (message) => {
        setError(message);
        setLoading(false);
      },
    });
    // The catalogue is read only to skip a second load; a change of it must not reset the selection.
  }, [open, load]);

  const shown = useMemo(() => shownProducts(catalogue ?? [], heldSkus, search), [catalogue, heldSkus, search]);
  const toggle = (sku: string, on: boolean) =>
    setPicked((current) => {
      const next = new Set(current);
      if (on) next.add(sku);
      else next.delete(sku);
      return next;
    });
  const add = () => {
    onAdd((catalogue ?? []).filter((p) => picked.has(p.sku)));
    onOpenChange(false);
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="flex max-h-[80vh] flex-col sm:max-w-lg">
        <DialogHeader>
          <DialogTitle>Add agents</DialogTitle>
          <DialogDescription>Anything you pick here joins the ones already suggested.</DialogDescription>
        </DialogHeader>
        <Input placeholder="Search agents…" value={search} onChange={(e) => setSearch(e.target.value)} aria-label="Search agents" />
        <div className="-mx-2 min-h-24 flex-1 overflow-y-auto px-2">
          {loading && (
            <p className="m-0 flex items-center gap-2 text-sm text-muted-foreground">
              <Loader2Icon className="size-4 animate-spin" aria-hidden="true" /> Loading…
            </p>
          )}
          <ErrorLine>{error}</ErrorLine>
          {catalogue !== null && shown.length === 0 && <p className="m-0 text-sm text-muted-foreground">Nothing matches that.</p>}
          <ul className="m-0 flex list-none flex-col gap-1 p-0">
            {shown.map((p) => {
              const held = heldSkus.includes(p.sku);
              const blocked = p.orderable === false;
              const id = `agent-${p.sku}`;
              return (
                <li
                  key={p.sku}
                  title={held ? 'Already on this project' : blocked ? (p.blockedReason ?? undefined) : undefined}
                  className={cn('flex gap-3 rounded-md px-2 py-2', (held || blocked) && 'opacity-60')}
                >
                  <Checkbox
                    id={id}
                    className="mt-0.5"
                    checked={held || picked.has(p.sku)}
                    disabled={held || blocked}
                    onCheckedChange={(value) => toggle(p.sku, value === true)}
                  />
                  <label htmlFor={id} className="flex min-w-0 flex-col gap-0.5 text-sm">
                    <span className="font-medium">
                      {p.name}
                      {held ? <span className="ml-2 text-xs font-normal text-muted-foreground">already added</span> : null}
                      {!held && blocked ? <span className="ml-2 text-xs font-normal text-muted-foreground">coming soon</span> : null}
                    </span>
                    {p.description && <span className="text-muted-foreground">{p.description}</span>}
                  </label>
                </li>
              );
            })}
          </ul>
        </div>
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button disabled={picked.size === 0} onClick={add}>
            {picked.size === 0 ? 'Add' : `Add ${picked.size}`}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
