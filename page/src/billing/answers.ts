// Readers of the billing answers the page relies on: a missing or odd field becomes null here, so
// the views can say so instead of waiting for something that never comes.
import type { AgentsQuote, OveragePreview } from './types';

/** The provider's client secret of an intent or outcome, or null when the answer holds none. */
export function clientSecretOf(answer: unknown): string | null {
  const secret = (answer as { clientSecret?: unknown } | null)?.clientSecret;
  return typeof secret === 'string' && secret ? secret : null;
}

export function quoteOf(answer: unknown): AgentsQuote | null {
  const q = answer as Partial<AgentsQuote> | null;
  return q && typeof q.unitPriceCents === 'number' && typeof q.totalCents === 'number'
    ? { unitPriceCents: q.unitPriceCents, totalCents: q.totalCents }
    : null;
}

export function previewOf(answer: unknown): OveragePreview | null {
  const p = answer as Partial<OveragePreview> | null;
  return p && typeof p.previewId === 'string' && typeof p.unitPriceCents === 'number' && typeof p.totalCents === 'number'
    ? { previewId: p.previewId, unitPriceCents: p.unitPriceCents, totalCents: p.totalCents }
    : null;
}
