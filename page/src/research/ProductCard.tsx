// One catalogue product as a selectable card, with its price, badges and how it runs.
import { CheckIcon, LandmarkIcon } from 'lucide-react';
import type { CatalogueProduct } from '../lib/researchRecords';
import { Badge } from '../lib/ui/badge';
import { cn } from '../lib/utils';
import { InfoPopover } from './InfoPopover';
import { normalizeStages, priceLabel, projectStatusLabel, requiredEntryFields, stageDisplayName } from './catalogue';

export function ProductStagesPopover({ product }: { product: CatalogueProduct }) {
  const stages = normalizeStages(product.stages);
  const supplied = requiredEntryFields(product);
  return (
    <InfoPopover label={`How ${product.name} works`} align="start" contentClassName="w-80 gap-3">
      {stages.length > 0 && (
        <div className="grid gap-1.5">
          <div className="text-muted-foreground text-xs font-medium">
            How it runs · {stages.length} {stages.length === 1 ? 'stage' : 'stages'}
          </div>
          <ol className="m-0 grid list-none gap-1 p-0">
            {stages.map((stage, i) => (
              <li key={i} className="flex gap-2">
                <span className="text-muted-foreground tabular-nums">{i + 1}.</span>
                <span>{stageDisplayName(stage.name, product.name)}</span>
              </li>
            ))}
          </ol>
        </div>
      )}
      {supplied.length > 0 && (
        <div className="grid gap-1.5">
          <div className="text-muted-foreground text-xs font-medium">You supply</div>
          <ul className="m-0 grid list-disc gap-1 pl-5">
            {supplied.map((field) => (
              <li key={field.name}>{field.description || field.name}</li>
            ))}
          </ul>
        </div>
      )}
      {stages.length === 0 && supplied.length === 0 && <p className="text-muted-foreground m-0">No stages are listed for this product.</p>}
    </InfoPopover>
  );
}

export interface ProductCardProps {
  product: CatalogueProduct;
  selectable: boolean;
  selected: boolean;
  onSelect: () => void;
  projectStatus?: string | null;
  subjectKind?: string | null;
}

export function ProductCard({ product, selectable, selected, onSelect, projectStatus, subjectKind }: ProductCardProps) {
  const price = priceLabel(product);
  const statusBadge = product.sku ? projectStatusLabel(projectStatus) : null;
  const needsCompany = product.anchorKind === 'company' && !!subjectKind && subjectKind !== 'company';
  // A press anywhere on a selectable card selects it; the name's button is the card's one focusable
  // handle (its press bubbles to the card), so the stages button beside it is not nested in another control.
  return (
    <div
      data-slot="product-card"
      aria-disabled={!selectable || undefined}
      onClick={selectable ? onSelect : undefined}
      className={cn(
        'bg-card grid content-start gap-2 rounded-lg border p-4 text-left',
        selectable
          ? 'hover:border-ring/60 cursor-pointer has-[[data-slot=product-card-select]:focus-visible]:ring-2 has-[[data-slot=product-card-select]:focus-visible]:ring-ring'
          : 'opacity-60',
        selected && 'border-ring ring-ring ring-1',
      )}
    >
      <div className="flex items-start gap-2">
        <div className="flex min-w-0 flex-1 items-center gap-1">
          {selectable ? (
            <button
              type="button"
              data-slot="product-card-select"
              aria-pressed={selected}
              className="cursor-pointer truncate text-left font-medium outline-none"
              title={product.name}
            >
              {product.name}
            </button>
          ) : (
            <span className="truncate font-medium" title={product.name}>
              {product.name}
            </span>
          )}
          <ProductStagesPopover product={product} />
        </div>
        <div className="shrink-0 text-right leading-tight">
          {price.prefix && <div className="text-muted-foreground text-[10px] font-medium tracking-wide uppercase">{price.prefix}</div>}
          <div className="text-sm font-semibold tabular-nums">{price.amount}</div>
        </div>
      </div>
      {product.description && <p className="text-muted-foreground m-0 text-sm">{product.description}</p>}
      <div className="flex flex-wrap gap-1.5">
        {statusBadge && (
          <Badge variant="outline" className="border-primary/30 bg-primary/10 text-primary" title="Already on this project — open it under Research, or select this card to run it again.">
            <CheckIcon />
            {statusBadge}
          </Badge>
        )}
        {needsCompany && (
          <Badge variant="outline" title="This project isn't attached to a company — you'll need to type one in to run this.">
            Needs a company
          </Badge>
        )}
        {product.isRegistryAnchored && (
          <Badge variant="outline" title="Part of this research is read straight from a public register rather than from search results.">
            <LandmarkIcon />
            Registry-anchored
          </Badge>
        )}
        {product.orderable === false && (
          <Badge variant="outline" title={product.blockedReason ?? undefined}>
            Coming soon
          </Badge>
        )}
        {product.isPublic === false && (
          <Badge variant="outline" title="Not yet released to customers — visible to you only.">
            Internal
          </Badge>
        )}
      </div>
    </div>
  );
}
