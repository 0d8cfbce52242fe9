import { beforeEach, describe, expect, it, vi } from 'vitest';

// The provider's published loader, scripted: each call makes a new client, or fails when told to.
const loader = vi.hoisted(() => ({ fail: false, made: 0 }));
vi.mock('@stripe/stripe-js', () => ({
  loadStripe: vi.fn(async (key: string) => {
    if (loader.fail) throw new Error('Failed to load Stripe.js');
    loader.made += 1;
    return { key, n: loader.made };
  }),
}));

beforeEach(() => {
  vi.resetModules();
  loader.fail = false;
  loader.made = 0;
});

const fresh = async () => (await import('../../../src/billing/loadStripeClient')).loadStripeClient;

describe('loadStripeClient', () => {
  it('shares one client per key and replaces it when another key is used', async () => {
    const loadStripeClient = await fresh();
    const [a, b, c] = await Promise.all([loadStripeClient('pk_a'), loadStripeClient('pk_a'), loadStripeClient('pk_a')]);
    expect(a).toBe(b);
    expect(b).toBe(c);
    const other = await loadStripeClient('pk_b');
    expect(other).not.toBe(a);
    const back = await loadStripeClient('pk_a');
    expect(back).not.toBe(a); // the slot held pk_b meanwhile
    expect(loader.made).toBe(3);
  });

  it('does not keep a client that failed to load: the next use tries again', async () => {
    const loadStripeClient = await fresh();
    loader.fail = true;
    await expect(loadStripeClient('pk_a')).rejects.toThrow('Failed to load Stripe.js');
    loader.fail = false;
    await expect(loadStripeClient('pk_a')).resolves.toMatchObject({ key: 'pk_a' });
  });
});
