import { useEffect, useRef, useState } from 'react';
import { errorText } from '../lib/bridge';
import * as nativeApi from '../lib/nativeApi';
import { Button } from '../lib/ui/button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../lib/ui/dialog';
import { ErrorLine } from '../lib/ui/error-line';
import { useLatestLoad } from '../lib/useLatestLoad';
import { agentsText, cardLine, formatCents } from './money';
import { clientSecretOf, previewOf } from './answers';
import { NeverExpireNote, OrderSummary } from './OrderSummary';
import { PayActions, REVIEW_NOTE } from './PayActions';
import { DECLINED, PayStep } from './PayStep';
import { PlanCard } from './PlanCard';
import { agentsOrderSummary, bundleOrder, newReview, plansFrom } from './plans';
import { StripeCheckout } from './StripeCheckout';
import type { OrderDetails, OveragePreview, PaymentCard, PaymentOutcome, PendingOrder, Plan } from './types';

export interface OverageCheckoutProps {
  agentsNeeded: number | null;
  onOpenChange: (open: boolean) => void;
  publishableKey: string | null;
  card: PaymentCard | null;
  onResolved: () => void;
  onNeedsCard: () => void;
}

/**
 * Offers the agents a run lacks: the service's preview paid with the card on file in one press, or
 * a bundle through the pay step. Paying never restarts the run. Answers that arrive after the
 * dialog closed change nothing on screen; a payment that went through still refreshes the wallet.
 */
export function OverageCheckout({ agentsNeeded, onOpenChange, publishableKey, card, onResolved, onNeedsCard }: OverageCheckoutProps) {
  const [preview, setPreview] = useState<OveragePreview | null>(null);
  const [bundles, setBundles] = useState<Plan[] | null>(null);
  const [payg, setPayg] = useState<Plan | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [paying, setPaying] = useState(false);
  const [reviewingPayg, setReviewingPayg] = useState(false);
  const [bundleChoice, setBundleChoice] = useState<(PendingOrder & { id: number }) | null>(null);
  const [actionForm, setActionForm] = useState<{ clientSecret: string; order: OrderDetails } | null>(null);
  const inFlight = useRef(false);
  // Which opening is on screen; a confirmation from an earlier one only refreshes the wallet.
  const opening = useRef(0);
  const previewLoad = useLatestLoad();
  const plansLoad = useLatestLoad();

  useEffect(() => {
    opening.current += 1;
    setPreview(null);
    setBundles(null);
    setPayg(null);
    setError(null);
    setReviewingPayg(false);
    setBundleChoice(null);
    setActionForm(null);
    if (agentsNeeded === null) return;
    previewLoad.run(() => nativeApi.billingOveragePreview(agentsNeeded), {
      onValue: (answer) => {
        const read = previewOf(answer);
        if (read) setPreview(read);
        else setError('The service sent no price for these agents. Please try again.');
      },
      onError: setError,
    });
    plansLoad.run(nativeApi.billingPlans, {
      onValue: (answer) => {
        const choice = plansFrom(answer);
        setBundles(choice.bundles);
        setPayg(choice.payg);
      },
      onError: () => setBundles([]),
    });
    return () => {
      previewLoad.cancel();
      plansLoad.cancel();
    };
  }, [agentsNeeded, previewLoad, plansLoad]);

  const close = () => onOpenChange(false);
  const paid = () => {
    close();
    onResolved();
  };

  const confirm = async () => {
    if (!preview || agentsNeeded === null || inFlight.current) return;
    inFlight.current = true;
    const mine = opening.current;
    setPaying(true);
    setError(null);
    try {
      const outcome = ((await nativeApi.billingOverageConfirm(preview.previewId)) ?? {}) as PaymentOutcome;
      const current = mine === opening.current;
      if (outcome.status === 'succeeded') {
        if (current) close();
        onResolved();
      } else if (!current) {
        // closed meanwhile: nothing opens by itself
      } else if (outcome.status === 'requires_action' && clientSecretOf(outcome)) {
        setReviewingPayg(false);
        const order = agentsOrderSummary(agentsNeeded, preview.unitPriceCents, preview.totalCents);
        setActionForm({ clientSecret: clientSecretOf(outcome)!, order });
      } else if (outcome.status === 'no_card') {
        close();
        onNeedsCard();
      } else {
        setError(outcome.message || DECLINED);
      }
    } catch (reason) {
      if (mine === opening.current) setError(errorText(reason));
    } finally {
      inFlight.current = false;
      setPaying(false);
    }
  };

  const open = agentsNeeded !== null;
  const n = agentsNeeded ?? 0;
  const reviewing = Boolean(bundleChoice || actionForm || (reviewingPayg && preview));

  let body;
  if (bundleChoice) {
    body = (
      <PayStep
        key={bundleChoice.id}
        item={bundleChoice.item}
        summary={bundleChoice.summary}
        card={card}
        publishableKey={publishableKey}
        onBack={() => setBundleChoice(null)}
        onPaid={paid}
      />
    );
  } else if (actionForm && publishableKey) {
    body = (
      <div className="flex flex-col gap-4">
        <OrderSummary {...actionForm.order} />
        <StripeCheckout
          key={actionForm.clientSecret}
          publishableKey={publishableKey}
          clientSecret={actionForm.clientSecret}
          mode="payment"
          submitLabel={`Pay ${formatCents(actionForm.order.totalCents)}`}
          cancelLabel="Cancel"
          onCancel={close}
          onSuccess={paid}
        />
      </div>
    );
  } else if (actionForm) {
    // The card must be verified, but the provider's key is not known yet (the wallet has not loaded).
    body = <p className="dim">Loading…</p>;
  } else if (reviewingPayg && preview) {
    body = (
      <div className="flex flex-col gap-4">
        <OrderSummary {...agentsOrderSummary(n, preview.unitPriceCents, preview.totalCents)} />
        <p className="dim text-sm">
          {card
            ? `Charged to your ${cardLine(card)}.`
            : "You don't have a card on file yet — you'll be asked to add one before anything is charged."}
        </p>
        <PayActions
          totalCents={preview.totalCents}
          paying={paying}
          onBack={() => setReviewingPayg(false)}
          onPay={() => void confirm()}
        />
      </div>
    );
  } else if (preview) {
    body = (
      <div className="flex flex-col gap-3">
        <button
          type="button"
          disabled={paying}
          onClick={() => setReviewingPayg(true)}
          className="flex w-full cursor-pointer items-center justify-between gap-4 rounded-lg border-2 border-primary/70 bg-card px-4 py-3 text-left text-card-foreground hover:bg-accent disabled:cursor-default disabled:opacity-50 focus-visible:outline-2 focus-visible:outline-ring"
        >
          <span className="flex flex-col gap-0.5">
            <span className="font-medium">Buy {agentsText(n)}</span>
            <span className="text-sm text-muted-foreground">{formatCents(preview.unitPriceCents)}/agent</span>
          </span>
          <span className="font-semibold tabular-nums">{formatCents(preview.totalCents)}</span>
        </button>
        {bundles && bundles.length > 0 && (
          <>
            <div className="flex items-center gap-3 py-1 text-[11px] font-semibold tracking-wider text-muted-foreground uppercase">
              <span className="h-px flex-1 bg-border" />
              Save with a bundle
              <span className="h-px flex-1 bg-border" />
            </div>
            {bundles.map((plan) => (
              <PlanCard
                key={plan.key}
                plan={plan}
                payg={payg}
                disabled={paying}
                onSelect={() => setBundleChoice(newReview(bundleOrder(plan)))}
              />
            ))}
            <NeverExpireNote />
          </>
        )}
        <DialogFooter>
          <Button variant="outline" onClick={close}>
            Cancel
          </Button>
        </DialogFooter>
      </div>
    );
  } else {
    body = <p className="dim">Loading…</p>;
  }

  return (
    <Dialog open={open} onOpenChange={(next) => !next && close()}>
      <DialogContent className="max-h-[calc(100vh-4rem)] overflow-y-auto">
        <DialogHeader>
          <DialogTitle>{reviewing ? 'Review your order' : 'More agents needed'}</DialogTitle>
          <DialogDescription>
            {reviewing
              ? REVIEW_NOTE
              : `This needs ${n} more agent${n === 1 ? '' : 's'} than your wallet has left.`}
          </DialogDescription>
        </DialogHeader>
        <ErrorLine>{error}</ErrorLine>
        {body}
      </DialogContent>
    </Dialog>
  );
}
