import { useEffect, useRef, useState } from 'react';
import { Loader2Icon } from 'lucide-react';
import type { StripeElements } from '@stripe/stripe-js';
import { errorText } from '../lib/bridge';
import { Button } from '../lib/ui/button';
import { ErrorLine } from '../lib/ui/error-line';
import { loadStripeClient, type StripeClient } from './loadStripeClient';

export type CheckoutMode = 'payment' | 'setup';

const GENERIC_FAILURE = 'Something went wrong. Please try again.';

export interface StripeCheckoutProps {
  publishableKey: string;
  /** The form is made for one secret: callers give a new secret a new form (a new key). */
  clientSecret: string;
  mode: CheckoutMode;
  submitLabel: string;
  cancelLabel?: string;
  onCancel: () => void;
  onSuccess: () => void;
}

interface Provider {
  client: StripeClient;
  elements: StripeElements;
}

/**
 * The provider's Payment Element with its submit and cancel buttons. Card details are typed only
 * into the provider's frame; the page hands over the client secret and learns the outcome.
 */
export function StripeCheckout({ publishableKey, clientSecret, ...form }: StripeCheckoutProps) {
  const host = useRef<HTMLDivElement>(null);
  const [provider, setProvider] = useState<Provider | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    let unmount: (() => void) | null = null;
    setProvider(null);
    setLoadError(null);
    loadStripeClient(publishableKey).then(
      (client) => {
        if (!live || !host.current) return;
        try {
          const elements = client.elements({ clientSecret });
          const element = elements.create('payment');
          element.mount(host.current);
          unmount = () => element.destroy();
          setProvider({ client, elements });
        } catch (reason) {
          // The provider refused the secret or key (a service that is not the hosted one, say).
          setLoadError(errorText(reason));
        }
      },
      (reason: unknown) => live && setLoadError(errorText(reason)),
    );
    return () => {
      live = false;
      unmount?.();
    };
  }, [publishableKey, clientSecret]);

  return (
    <div className="flex flex-col gap-3" data-slot="stripe-checkout">
      <div ref={host} className="min-h-[1px]" />
      <ErrorLine>
        {loadError &&
          `Paying with a new card needs Stripe's card form, which couldn't be loaded (${loadError}). Check your connection and try again.`}
      </ErrorLine>
      <StripeCheckoutForm provider={provider} {...form} />
    </div>
  );
}

type FormProps = Omit<StripeCheckoutProps, 'publishableKey' | 'clientSecret'> & { provider: Provider | null };

export function StripeCheckoutForm({ provider, mode, submitLabel, cancelLabel = 'Cancel', onCancel, onSuccess }: FormProps) {
  const [submitting, setSubmitting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const live = useRef(true);
  const inFlight = useRef(false); // set before the first wait, so a second press finds it
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const submit = async () => {
    if (!provider || inFlight.current) return;
    inFlight.current = true;
    setSubmitting(true);
    setError(null);
    const { client, elements } = provider;
    let failure: string | null;
    try {
      const options = { elements, redirect: 'if_required' as const };
      const result = mode === 'setup' ? await client.confirmSetup(options) : await client.confirmPayment(options);
      failure = result.error ? result.error.message || GENERIC_FAILURE : null;
    } catch (reason) {
      failure = errorText(reason) || GENERIC_FAILURE;
    }
    // The provider has answered; a payment that went through is reported even if the form closed meanwhile.
    inFlight.current = false;
    if (failure === null) onSuccess();
    if (!live.current) return;
    setSubmitting(false);
    setError(failure);
  };

  return (
    <div className="flex flex-col gap-3">
      <ErrorLine>{error}</ErrorLine>
      <div className="flex justify-end gap-2">
        <Button variant="outline" disabled={submitting} onClick={onCancel}>
          {cancelLabel}
        </Button>
        <Button disabled={!provider || submitting} onClick={() => void submit()} aria-label={submitting ? submitLabel : undefined}>
          {submitting ? <Loader2Icon className="animate-spin" aria-hidden="true" /> : submitLabel}
        </Button>
      </div>
    </div>
  );
}
