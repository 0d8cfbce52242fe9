import { loadStripeClient } from './loadStripeClient';

export const STRIPE_UNAVAILABLE = "Couldn't load Stripe. Check your connection and try again.";
const NOT_VERIFIED = "Your card couldn't be verified.";
const NOT_COMPLETED = "Your card couldn't be verified. Please try again or use a different payment method.";

/**
 * Finishes a saved-card payment that needs the card verified first. Gives null when the payment went
 * through (or is processing), else the text to show. A failing provider call is passed on.
 */
export async function confirmNextAction(publishableKey: string, clientSecret: string): Promise<string | null> {
  let client;
  try {
    client = await loadStripeClient(publishableKey);
  } catch {
    return STRIPE_UNAVAILABLE;
  }
  const result = await client.handleNextAction({ clientSecret });
  if (result.error) return result.error.message || NOT_VERIFIED;
  const status = result.paymentIntent?.status;
  return status === 'succeeded' || status === 'processing' ? null : NOT_COMPLETED;
}
