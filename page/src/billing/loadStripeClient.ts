// The one way to the payment provider's client. Importing the provider's published loader adds
// Stripe.js to the document once, when the page starts; tests replace this whole module.
import { loadStripe, type Stripe } from '@stripe/stripe-js';

export type StripeClient = Stripe;

let slot: { key: string; promise: Promise<StripeClient> } | null = null;

/**
 * One client per publishable key, shared by every form and verification. A load that failed is
 * dropped from the slot, so the next use tries again instead of repeating the old failure.
 */
export function loadStripeClient(publishableKey: string): Promise<StripeClient> {
  if (slot?.key === publishableKey) return slot.promise;
  const mine = {
    key: publishableKey,
    promise: loadStripe(publishableKey).then((client) => {
      if (!client) throw new Error('Stripe.js not available');
      return client;
    }),
  };
  slot = mine;
  mine.promise.catch(() => {
    if (slot === mine) slot = null;
  });
  return mine.promise;
}
