// Research products an answer recommends, each with the live status of its report.
import { CircleAlertIcon, FileTextIcon, SparklesIcon } from 'lucide-react';
import { sendPageEvent } from '../lib/pageEvents';
import { reportItemOpens } from '../lib/researchRecords';
import { Button } from '../lib/ui/button';
import { cn } from '../lib/utils';
import { openableReportStatus } from './format';
import { Spinner } from './Spinner';
import type { RecommendedProduct, ReportItem } from './types';

interface Props {
  products: RecommendedProduct[] | null | undefined;
  projectUuid: string | undefined;
  reportsBySku: Map<string, ReportItem>;
  onOpenReport?: (report: ReportItem) => void;
}

export function RecommendedProducts({ products, projectUuid, reportsBySku, onOpenReport }: Props) {
  if (!products?.length || !projectUuid) return null;
  return (
    <div className="flex flex-col gap-2" data-slot="recommended-products">
      {products.map((product) => (
        <ProductBlock
          key={product.sku}
          product={product}
          projectUuid={projectUuid}
          report={reportsBySku.get(product.sku)}
          onOpenReport={onOpenReport}
        />
      ))}
    </div>
  );
}

function Focus({ focus }: { focus?: string | null }) {
  if (!focus) return null;
  return (
    <div className="text-muted-foreground line-clamp-2 text-xs" title={focus}>
      {focus}
    </div>
  );
}

function ProductBlock({
  product,
  projectUuid,
  report,
  onOpenReport,
}: {
  product: RecommendedProduct;
  projectUuid: string;
  report: ReportItem | undefined;
  onOpenReport?: (report: ReportItem) => void;
}) {
  const box = 'flex w-full items-start justify-between gap-3 rounded-lg border px-3 py-2.5 text-left text-sm';
  if (report && reportItemOpens(report) && onOpenReport) {
    const status = openableReportStatus(report);
    return (
      <button type="button" className={cn(box, 'bg-card hover:bg-muted')} onClick={() => onOpenReport(report)}>
        <span className="min-w-0">
          <span className="block font-medium">{product.name}</span>
          <Focus focus={product.focus} />
        </span>
        <span
          className={cn(
            'flex shrink-0 items-center gap-1.5 text-xs',
            status.kind === 'failed' ? 'text-destructive' : 'text-muted-foreground',
          )}
        >
          {status.kind === 'failed' ? (
            <CircleAlertIcon aria-hidden="true" className="size-3.5" />
          ) : status.kind === 'busy' ? (
            <Spinner className="size-3.5" />
          ) : (
            <FileTextIcon aria-hidden="true" className="size-3.5" />
          )}
          {status.label}
        </span>
      </button>
    );
  }
  const running = report?.status === 'running';
  const awaiting = report?.status === 'awaiting_selection';
  const green = running || awaiting;
  return (
    <div
      className={cn(box, green ? 'border-primary/40 bg-primary/10' : 'bg-card')}
      data-slot="recommended-product"
    >
      <div className="min-w-0">
        <div className="font-medium">{product.name}</div>
        <Focus focus={product.focus} />
      </div>
      {running ? (
        <span className="text-primary flex shrink-0 items-center gap-1.5 text-xs">
          <Spinner className="size-3.5" />
          {report?.providerStatus === 'queued' ? 'Queued' : 'Running'}
        </span>
      ) : awaiting ? (
        <span className="text-primary shrink-0 text-xs" title="Review the comparable set in the Research panel to continue.">
          Awaiting your review
        </span>
      ) : (
        <Button
          variant="outline"
          size="xs"
          onClick={() =>
            sendPageEvent('project:run-requested', {
              projectUuid,
              sku: product.sku,
              name: product.name,
              focus: product.focus ?? null,
            })
          }
        >
          <SparklesIcon aria-hidden="true" />
          Configure Agent
        </Button>
      )}
    </div>
  );
}
