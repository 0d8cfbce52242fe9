import { useEffect, useState } from 'react';
import { MinusIcon, PlusIcon } from 'lucide-react';
import * as nativeApi from '../lib/nativeApi';
import { Button } from '../lib/ui/button';
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '../lib/ui/dialog';
import { ErrorLine } from '../lib/ui/error-line';
import { useLatestLoad } from '../lib/useLatestLoad';
import { quoteOf } from './answers';
import { formatCents } from './money';
import { NeverExpireNote } from './OrderSummary';
import { REVIEW_NOTE } from './PayActions';
import { PayStep } from './PayStep';
import { PlanCard } from './PlanCard';
import { agentsOrderSummary, bundleOrder, newReview, plansFrom } from './plans';
import type { AgentsQuote, PaymentCard, PendingOrder, Plan } from './types';

export const START_QUANTITY = 5;

export interface PurchaseDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  publishableKey: string | null;
  card: PaymentCard | null;
  onPurchased: () => void;
}

interface QuoteFor extends AgentsQuote {
  quantity: number;
}

/** Buys agents: pay as you go at the service's quote, or a bundle; then the pay step. */
export function PurchaseDialog({ open, onOpenChange, publishableKey, card, onPurchased }: PurchaseDialogProps) {
  const [bundles, setBundles] = useState<Plan[] | null>(null);
  const [payg, setPayg] = useState<Plan | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [review, setReview] = useState<(PendingOrder & { id: number }) | null>(null);
  const [quantity, setQuantity] = useState(START_QUANTITY);
  const [quote, setQuote] = useState<QuoteFor | null>(null);
  const plansLoad = useLatestLoad();
  const quoteLoad = useLatestLoad();

  useEffect(() => {
    setBundles(null);
    setPayg(null);
    setReview(null);
    setError(null);
    setQuote(null);
    setQuantity(START_QUANTITY);
    if (!open) return;
    plansLoad.run(nativeApi.billingPlans, {
      onValue: (answer) => {
        const choice = plansFrom(answer);
        setBundles(choice.bundles);
        setPayg(choice.payg);
      },
      onError: setError,
    });
    return () => {
      plansLoad.cancel();
      quoteLoad.cancel();
    };
  }, [open, plansLoad, quoteLoad]);

  useEffect(() => {
    if (!open || !payg || quantity <= 0) return;
    quoteLoad.run(() => nativeApi.billingAgentsQuote(quantity), {
      onValue: (answer) => {
        const read = quoteOf(answer);
        setQuote(read && { ...read, quantity });
      },
      onError: setError,
    });
    return quoteLoad.cancel; // a quote for another quantity is another question
  }, [open, payg, quantity, quoteLoad]);

  // Only the quote of the quantity on screen prices it; until it arrives, the plan's own price does.
  const shownQuote = quote?.quantity === quantity ? quote : null;
  const unitCents = shownQuote?.unitPriceCents ?? payg?.priceCents ?? 0;
  const choose = (order: PendingOrder) => setReview(newReview(order));
  const buyAgents = () =>
    choose({ item: { kind: 'agents', quantity }, summary: agentsOrderSummary(quantity, unitCents, shownQuote?.totalCents) });

  return (
    <Dialog open={open} onOpenChange={(next) => !next && onOpenChange(false)}>
      <DialogContent className="max-h-[calc(100vh-4rem)] overflow-y-auto">
        <DialogHeader>
          <DialogTitle>{review ? 'Review your order' : 'Add agents'}</DialogTitle>
          <DialogDescription>
            {review
              ? REVIEW_NOTE
              : 'Buy agents as you need them, or save with a bundle.'}
          </DialogDescription>
        </DialogHeader>
        <ErrorLine>{error}</ErrorLine>
        {review ? (
          <PayStep
            key={review.id}
            item={review.item}
            summary={review.summary}
            card={card}
            publishableKey={publishableKey}
            onBack={() => setReview(null)}
            onPaid={() => {
              onOpenChange(false);
              onPurchased();
            }}
          />
        ) : bundles === null ? (
          <p className="dim">Loading…</p>
        ) : (
          <div className="flex flex-col gap-3">
            <NeverExpireNote />
            {payg && (
              <div className="flex flex-col gap-3 rounded-lg border bg-card px-4 py-3" data-slot="payg-panel">
                <div className="flex items-baseline justify-between">
                  <span className="font-medium">Pay as you go</span>
                  <span className="text-sm text-muted-foreground tabular-nums">{formatCents(unitCents)}/agent</span>
                </div>
                <div className="flex items-center gap-2">
                  <Button
                    variant="outline"
                    size="icon-sm"
                    aria-label="Fewer agents"
                    disabled={quantity <= 1}
                    onClick={() => setQuantity((n) => Math.max(1, n - 1))}
                  >
                    <MinusIcon />
                  </Button>
                  <span className="min-w-8 text-center font-semibold tabular-nums" aria-live="polite" aria-label="Agents">
                    {quantity}
                  </span>
                  <Button variant="outline" size="icon-sm" aria-label="More agents" onClick={() => setQuantity((n) => n + 1)}>
                    <PlusIcon />
                  </Button>
                  <Button className="ml-auto" onClick={buyAgents}>
                    {shownQuote ? `Buy ${formatCents(shownQuote.totalCents)}` : 'Buy'}
                  </Button>
                </div>
              </div>
            )}
            {bundles.map((plan) => (
              <PlanCard key={plan.key} plan={plan} payg={payg} onSelect={() => choose(bundleOrder(plan))} />
            ))}
          </div>
        )}
      </DialogContent>
    </Dialog>
  );
}
