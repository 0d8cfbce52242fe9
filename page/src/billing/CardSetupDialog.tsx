import { useEffect, useState } from 'react';
import * as nativeApi from '../lib/nativeApi';
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '../lib/ui/dialog';
import { ErrorLine } from '../lib/ui/error-line';
import { useLatestLoad } from '../lib/useLatestLoad';
import { clientSecretOf } from './answers';
import { StripeCheckout } from './StripeCheckout';

export interface CardSetupDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  publishableKey: string | null;
  onSaved: () => void;
  replacing?: boolean;
}

/** Adds or replaces the card on file through the provider's form; nothing is charged. */
export function CardSetupDialog({ open, onOpenChange, publishableKey, onSaved, replacing = false }: CardSetupDialogProps) {
  const [clientSecret, setClientSecret] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const setup = useLatestLoad();

  useEffect(() => {
    setClientSecret(null);
    setError(null);
    if (!open) return;
    // Each opening asks for a new set-up; closing drops an answer still on its way.
    setup.run(nativeApi.billingWalletSetupIntent, {
      onValue: (answer) => {
        const secret = clientSecretOf(answer);
        if (secret) setClientSecret(secret);
        else setError('The payment service sent no card set-up. Please try again.');
      },
      onError: setError,
    });
    return setup.cancel;
  }, [open, setup]);

  const close = () => onOpenChange(false);

  return (
    <Dialog open={open} onOpenChange={(next) => !next && close()}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>{replacing ? 'Update payment method' : 'Add a payment method'}</DialogTitle>
          <DialogDescription>
            {replacing
              ? "Your current card is replaced once the new one is saved. You won't be charged now."
              : "Saved securely with Stripe. You won't be charged until you use it."}
          </DialogDescription>
        </DialogHeader>
        {error ? (
          <ErrorLine>{error}</ErrorLine>
        ) : clientSecret && publishableKey ? (
          <StripeCheckout
            key={clientSecret}
            publishableKey={publishableKey}
            clientSecret={clientSecret}
            mode="setup"
            submitLabel="Save card"
            cancelLabel="Cancel"
            onCancel={close}
            onSuccess={() => {
              close();
              onSaved();
            }}
          />
        ) : (
          <p className="dim">Loading…</p>
        )}
      </DialogContent>
    </Dialog>
  );
}
