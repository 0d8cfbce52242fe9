// A scripted stand-in for the provider's client. Tests replace the loader module with
// vi.mock('../../../src/billing/loadStripeClient', ...) and hand out this client.
import { vi } from 'vitest';
import type { StripeClient } from '../../../src/billing/loadStripeClient';

export function fakeStripeClient() {
  const element = { mount: vi.fn(), destroy: vi.fn() };
  const elements = { create: vi.fn((..._args: unknown[]) => element) };
  const client = {
    elements: vi.fn((..._args: unknown[]) => elements),
    confirmPayment: vi.fn(async (..._args: unknown[]): Promise<object> => ({ paymentIntent: { status: 'succeeded' } })),
    confirmSetup: vi.fn(async (..._args: unknown[]): Promise<object> => ({ setupIntent: { status: 'succeeded' } })),
    handleNextAction: vi.fn(async (..._args: unknown[]): Promise<object> => ({ paymentIntent: { status: 'succeeded' } })),
  };
  return { client, elements, element, asClient: client as unknown as StripeClient };
}

export type FakeStripe = ReturnType<typeof fakeStripeClient>;
