import { useEffect, useRef, useState } from 'react';
import { CreditCardIcon } from 'lucide-react';
import { errorText } from '../lib/bridge';
import * as nativeApi from '../lib/nativeApi';
import { Button } from '../lib/ui/button';
import { ErrorLine } from '../lib/ui/error-line';
import { useLatestLoad } from '../lib/useLatestLoad';
import { clientSecretOf } from './answers';
import { confirmNextAction } from './confirmNextAction';
import { cardLine, expiryText, formatCents } from './money';
import { NeverExpireNote, OrderSummary } from './OrderSummary';
import { PayActions } from './PayActions';
import { StripeCheckout } from './StripeCheckout';
import type { OrderDetails, PaymentCard, PaymentOutcome, PurchaseItem } from './types';

export const NO_VERIFICATION = "Couldn't start card verification. Please try again.";
export const DECLINED = 'The card was declined.';
const TRY_AGAIN = ' You can try again, or use a different payment method.';

/** A version 4 UUID: the service pays one request id once, so a retry cannot charge twice. */
export function newRequestId(): string {
  if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const b = crypto.getRandomValues(new Uint8Array(16));
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const hex = Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

export interface PayStepProps {
  item: PurchaseItem;
  summary: OrderDetails;
  card: PaymentCard | null;
  publishableKey: string | null;
  onBack: () => void;
  onPaid: () => void;
}

/** Pays one order: in one press with the card on file, or in the provider's form with a new card. */
export function PayStep({ item, summary, card, publishableKey, onBack, onPaid }: PayStepProps) {
  const [method, setMethod] = useState<'saved' | 'new'>(card ? 'saved' : 'new');
  const [clientSecret, setClientSecret] = useState<string | null>(null);
  const [paying, setPaying] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const requestId = useRef<string>(null as unknown as string);
  requestId.current ??= newRequestId();
  const inFlight = useRef(false);
  const live = useRef(true);
  const intent = useLatestLoad();

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const savedCard = method === 'saved' ? card : null;

  useEffect(() => {
    if (savedCard || clientSecret) return;
    intent.run(
      () =>
        item.kind === 'bundle'
          ? nativeApi.billingPurchaseIntent(String(item.planKey))
          : nativeApi.billingAgentsPurchaseIntent(Number(item.quantity)),
      {
        onValue: (answer) => {
          const secret = clientSecretOf(answer);
          if (secret) setClientSecret(secret);
          else setError('The payment service sent no payment to confirm. Please try again.');
        },
        onError: setError,
      },
    );
    return intent.cancel;
  }, [savedCard, clientSecret, item, intent]);

  const pay = async () => {
    if (inFlight.current) return;
    inFlight.current = true;
    setPaying(true);
    setError(null);
    try {
      const outcome = ((await nativeApi.billingPaySavedCard(item, requestId.current)) ?? {}) as PaymentOutcome;
      // After the step closed only a finished payment still counts: it refreshes the wallet.
      if (!live.current) {
        if (outcome.status === 'succeeded') onPaid();
        return;
      }
      if (outcome.status === 'succeeded') {
        onPaid();
      } else if (outcome.status === 'requires_action') {
        if (!publishableKey || !outcome.clientSecret) {
          setError(NO_VERIFICATION);
        } else {
          const problem = await confirmNextAction(publishableKey, outcome.clientSecret);
          if (problem === null) onPaid();
          else if (live.current) setError(problem);
        }
      } else if (outcome.status === 'no_card') {
        setMethod('new');
      } else {
        requestId.current = newRequestId(); // declined: the next attempt is a new payment
        setError((outcome.message || DECLINED) + TRY_AGAIN);
      }
    } catch (reason) {
      if (live.current) setError(errorText(reason));
    } finally {
      inFlight.current = false;
      if (live.current) setPaying(false);
    }
  };

  const leaveForm = () => {
    if (!card) return onBack();
    setError(null);
    setClientSecret(null);
    setMethod('saved');
  };

  const errorLine = <ErrorLine>{error}</ErrorLine>;
  const expiry = savedCard && expiryText(savedCard);

  return (
    <div className="flex flex-col gap-4" data-slot="pay-step">
      <OrderSummary {...summary} />
      <NeverExpireNote />
      {savedCard ? (
        <>
          <div className="flex items-center gap-3 rounded-lg border px-4 py-3">
            <CreditCardIcon className="size-5 shrink-0 text-muted-foreground" aria-hidden="true" />
            <div className="flex min-w-0 flex-1 flex-col">
              <span className="font-medium">{cardLine(savedCard)}</span>
              {expiry && <span className="text-xs text-muted-foreground">Expires {expiry}</span>}
            </div>
            <Button
              variant="link"
              size="sm"
              className="px-0"
              disabled={paying}
              onClick={() => {
                setError(null);
                setMethod('new');
              }}
            >
              Use a different payment method
            </Button>
          </div>
          {errorLine}
          <PayActions totalCents={summary.totalCents} paying={paying} onBack={onBack} onPay={() => void pay()} />
        </>
      ) : (
        <>
          {errorLine}
          {clientSecret && publishableKey ? (
            <>
              <StripeCheckout
                key={clientSecret}
                publishableKey={publishableKey}
                clientSecret={clientSecret}
                mode="payment"
                submitLabel={`Pay ${formatCents(summary.totalCents)}`}
                cancelLabel="Back"
                onCancel={leaveForm}
                onSuccess={onPaid}
              />
              {card && (
                <p className="dim text-sm">Paying this way replaces {cardLine(card)} as your card on file.</p>
              )}
            </>
          ) : error ? (
            <div className="flex justify-end">
              <Button variant="outline" onClick={onBack}>
                Back
              </Button>
            </div>
          ) : (
            <p className="dim">Loading…</p>
          )}
        </>
      )}
    </div>
  );
}
