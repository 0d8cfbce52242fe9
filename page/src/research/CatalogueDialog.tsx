// "Add research": the service's catalogue as cards in two tabs, with a filter; the chosen product
// goes on to the run dialog.
import { useEffect, useRef, useState } from 'react';
import { ArrowRightIcon, Loader2Icon, SearchIcon } from 'lucide-react';
import { catalogueList } from '../lib/nativeApi';
import type { CatalogueProduct } from '../lib/researchRecords';
import { Button } from '../lib/ui/button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../lib/ui/dialog';
import { ErrorLine } from '../lib/ui/error-line';
import { Input } from '../lib/ui/input';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '../lib/ui/tabs';
import { useLatestLoad } from '../lib/useLatestLoad';
import { ownValue } from '../lib/utils';
import { catalogueProductsOf } from './answers';
import { CATALOGUE_TABS, matchesFilter } from './catalogue';
import { ProductCard } from './ProductCard';

export interface CatalogueDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The project's product statuses by sku. */
  onProject?: Record<string, string>;
  subjectKind?: string | null;
  onRun?: (product: CatalogueProduct) => void;
}

export function CatalogueDialog({ open, onOpenChange, onProject = {}, subjectKind, onRun }: CatalogueDialogProps) {
  const [products, setProducts] = useState<CatalogueProduct[] | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [filter, setFilter] = useState('');
  const [selected, setSelected] = useState<CatalogueProduct | null>(null);
  const load = useLatestLoad();
  const filterRef = useRef<HTMLInputElement>(null);
  const loaded = products !== null;

  useEffect(() => {
    if (!open) return load.cancel();
    if (loaded) return;
    setLoadError(null);
    load.run(catalogueList, { onValue: (value) => setProducts(catalogueProductsOf(value)), onError: setLoadError });
  }, [open, loaded, load]);

  const trimmedFilter = filter.trim();
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent
        className="flex max-h-[85vh] flex-col sm:max-w-3xl"
        onOpenAutoFocus={(e) => {
          if (!filterRef.current) return;
          e.preventDefault();
          filterRef.current.focus();
        }}
      >
        <DialogHeader>
          <DialogTitle>Add research</DialogTitle>
          <DialogDescription>
            What Tavlo can find out, and what each answer costs. Every report is researched from primary sources and cited back to
            them.
          </DialogDescription>
        </DialogHeader>
        {loadError ? (
          <ErrorLine>{`Couldn’t load the catalogue: ${loadError}`}</ErrorLine>
        ) : !products ? (
          <p className="text-muted-foreground m-0 inline-flex items-center gap-2 text-sm">
            <Loader2Icon className="size-4 animate-spin" />
            Loading the catalogue…
          </p>
        ) : (
          <Tabs defaultValue={CATALOGUE_TABS[0].type} className="min-h-0 flex-1">
            <div className="flex flex-wrap items-center justify-between gap-3">
              <TabsList>
                {CATALOGUE_TABS.map((tab) => (
                  <TabsTrigger key={tab.type} value={tab.type}>
                    {tab.label}
                    <span className="text-muted-foreground tabular-nums">{products.filter((p) => p.type === tab.type).length}</span>
                  </TabsTrigger>
                ))}
              </TabsList>
              <div className="relative w-64 max-w-full">
                <SearchIcon className="text-muted-foreground pointer-events-none absolute top-1/2 left-2.5 size-4 -translate-y-1/2" />
                <Input
                  ref={filterRef}
                  value={filter}
                  onChange={(e) => setFilter(e.target.value)}
                  placeholder="Filter products…"
                  aria-label="Filter products"
                  className="pl-8"
                />
              </div>
            </div>
            {CATALOGUE_TABS.map((tab) => {
              const ofType = products.filter((p) => p.type === tab.type);
              const shown = ofType.filter((p) => matchesFilter(p, filter));
              return (
                <TabsContent key={tab.type} value={tab.type} className="grid min-h-0 content-start gap-3 overflow-y-auto pr-1">
                  <p className="text-muted-foreground m-0 text-sm">{tab.note}</p>
                  {ofType.length === 0 ? (
                    <p className="text-muted-foreground m-0 text-sm">{tab.empty}</p>
                  ) : shown.length === 0 ? (
                    <p className="text-muted-foreground m-0 text-sm">Nothing here matches “{trimmedFilter}”.</p>
                  ) : (
                    <div className="grid gap-3 md:grid-cols-2">
                      {shown.map((product) => (
                        <ProductCard
                          key={product.cuid}
                          product={product}
                          selectable={!!onRun && product.orderable !== false}
                          selected={selected?.cuid === product.cuid}
                          onSelect={() => setSelected(product)}
                          projectStatus={product.sku ? ownValue(onProject, product.sku) : null}
                          subjectKind={subjectKind}
                        />
                      ))}
                    </div>
                  )}
                </TabsContent>
              );
            })}
          </Tabs>
        )}
        {onRun && (
          <DialogFooter className="items-center sm:justify-between">
            <span className="text-muted-foreground truncate text-sm">{selected ? selected.name : 'Choose a report to run.'}</span>
            <Button disabled={!selected} onClick={() => selected && onRun(selected)}>
              Continue
              <ArrowRightIcon />
            </Button>
          </DialogFooter>
        )}
      </DialogContent>
    </Dialog>
  );
}
