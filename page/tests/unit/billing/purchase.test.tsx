import { beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { loadStripeClient } from '../../../src/billing/loadStripeClient';
import { PayStep } from '../../../src/billing/PayStep';
import { PurchaseDialog } from '../../../src/billing/PurchaseDialog';
import type { PaymentCard } from '../../../src/billing/types';
import { deferred, installFakeBridge, type FakeBridge } from '../../support/fakeBridge';
import { fakeStripeClient, type FakeStripe } from './fakeStripe';

vi.mock('../../../src/billing/loadStripeClient', () => ({ loadStripeClient: vi.fn() }));
const load = vi.mocked(loadStripeClient);

const VISA: PaymentCard = { brand: 'visa', last4: '4242', expMonth: 3, expYear: 2031 };
const ITEM = { kind: 'bundle', planKey: 'analyst' } as const;
const SUMMARY = { title: 'Analyst Bundle', detail: '15 agents · $33.27/agent', totalCents: 49900 };
const PLANS = {
  plans: [
    { key: 'research', kind: 'bundle', name: 'Research', priceCents: 19900, includedAgents: 5 },
    { key: 'payg', kind: 'payg', name: 'Pay as you go', priceCents: 4900 },
    { key: 'analyst', kind: 'bundle', name: 'Analyst', priceCents: 49900, includedAgents: 15 },
  ],
};

let stripe: FakeStripe;
beforeEach(() => {
  stripe = fakeStripeClient();
  load.mockReset();
  load.mockResolvedValue(stripe.asClient);
});

const payCalls = (bridge: FakeBridge) => bridge.calls.filter((c) => c.cmd === 'billing_pay_saved_card');
const pay = () => fireEvent.click(screen.getByRole('button', { name: 'Pay $499.00' }));

function payStep(card: PaymentCard | null = VISA, publishableKey: string | null = 'pk_test_1') {
  const handlers = { onBack: vi.fn(), onPaid: vi.fn() };
  render(<PayStep item={ITEM} summary={SUMMARY} card={card} publishableKey={publishableKey} {...handlers} />);
  return handlers;
}

describe('PayStep request id', () => {
  it('sends the order and a v4 request id; a decline makes a new id, a failed call keeps it', async () => {
    const outcomes: Array<() => unknown> = [
      () => ({ status: 'card_declined', message: 'Insufficient funds.' }),
      () => Promise.reject('request failed: timed out'),
      () => ({ status: 'succeeded' }),
    ];
    const bridge = installFakeBridge().on('billing_pay_saved_card', () => outcomes.shift()!());
    const { onPaid } = payStep();
    expect(screen.getByText('Visa •••• 4242')).toBeTruthy();
    expect(screen.getByText('Expires 03/31')).toBeTruthy();

    pay();
    expect(await screen.findByText('Insufficient funds. You can try again, or use a different payment method.')).toBeTruthy();
    pay();
    expect(await screen.findByText('request failed: timed out')).toBeTruthy();
    pay();
    await waitFor(() => expect(onPaid).toHaveBeenCalledTimes(1));

    const [first, second, third] = payCalls(bridge).map((c) => c.args);
    expect(first).toEqual({ kind: 'bundle', planKey: 'analyst', quantity: null, requestId: first.requestId });
    expect(first.requestId).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(second.requestId).not.toBe(first.requestId);
    expect(third.requestId).toBe(second.requestId);
  });

  it('sends one payment for two quick presses and shows the spinner meanwhile', async () => {
    const answer = deferred();
    const bridge = installFakeBridge().on('billing_pay_saved_card', () => answer.promise);
    payStep();
    pay();
    pay();
    expect(payCalls(bridge)).toHaveLength(1);
    expect((screen.getByRole('button', { name: 'Back' }) as HTMLButtonElement).disabled).toBe(true);
    await act(async () => answer.resolve({ status: 'succeeded' }));
  });

  it('writes a decline without a message in plain words', async () => {
    installFakeBridge().on('billing_pay_saved_card', { status: 'failed' });
    payStep();
    pay();
    expect(await screen.findByText('The card was declined. You can try again, or use a different payment method.')).toBeTruthy();
  });

  it('verifies the card when asked; a failed verification keeps the id', async () => {
    const outcomes = [
      { status: 'requires_action', clientSecret: 'pi_3ds_secret' },
      { status: 'requires_action', clientSecret: 'pi_3ds_secret' },
    ];
    const bridge = installFakeBridge().on('billing_pay_saved_card', () => outcomes.shift());
    stripe.client.handleNextAction
      .mockResolvedValueOnce({ error: { message: 'Authentication failed.' } })
      .mockResolvedValueOnce({ paymentIntent: { status: 'processing' } });
    const { onPaid } = payStep();
    pay();
    expect(await screen.findByText('Authentication failed.')).toBeTruthy();
    pay();
    await waitFor(() => expect(onPaid).toHaveBeenCalledTimes(1));
    expect(stripe.client.handleNextAction.mock.calls).toEqual([[{ clientSecret: 'pi_3ds_secret' }], [{ clientSecret: 'pi_3ds_secret' }]]);
    const [a, b] = payCalls(bridge).map((c) => c.args.requestId);
    expect(b).toBe(a);
  });

  it('cannot verify without a publishable key', async () => {
    installFakeBridge().on('billing_pay_saved_card', { status: 'requires_action', clientSecret: 's' });
    payStep(VISA, null);
    pay();
    expect(await screen.findByText("Couldn't start card verification. Please try again.")).toBeTruthy();
    expect(stripe.client.handleNextAction).not.toHaveBeenCalled();
  });

  it('turns "no_card" into the provider form; its Back returns to the card and a new entry asks again', async () => {
    let intents = 0;
    const bridge = installFakeBridge()
      .on('billing_pay_saved_card', { status: 'no_card' })
      .on('billing_purchase_intent', () => ({ clientSecret: `pi_new_${++intents}` }));
    payStep();
    pay();
    expect(await screen.findByText('Loading…')).toBeTruthy();
    await waitFor(() => expect(stripe.client.elements).toHaveBeenCalledWith({ clientSecret: 'pi_new_1' }));
    expect(bridge.calls.find((c) => c.cmd === 'billing_purchase_intent')?.args).toEqual({ planKey: 'analyst' });
    expect(screen.getByText('Paying this way replaces Visa •••• 4242 as your card on file.')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Use a different payment method' }));
    await waitFor(() => expect(stripe.client.elements).toHaveBeenCalledWith({ clientSecret: 'pi_new_2' }));
  });

  it('without a card goes straight to the form, whose Back leaves the step; a new card payment completes it', async () => {
    installFakeBridge().on('billing_agents_purchase_intent', { clientSecret: 'pi_agents' });
    const onBack = vi.fn();
    const onPaid = vi.fn();
    render(
      <PayStep item={{ kind: 'agents', quantity: 3 }} summary={SUMMARY} card={null} publishableKey="pk" onBack={onBack} onPaid={onPaid} />,
    );
    await waitFor(() => expect(stripe.element.mount).toHaveBeenCalled());
    expect(screen.queryByText(/Paying this way replaces/)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Pay $499.00' }));
    await waitFor(() => expect(onPaid).toHaveBeenCalled());
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(onBack).toHaveBeenCalled();
  });

  it('shows a failed purchase intent with a Back button instead of the form', async () => {
    installFakeBridge().on('billing_purchase_intent', () => Promise.reject('/v1/billing/purchase/intent returned 404 Not Found: {}'));
    const { onBack } = payStep(null);
    expect(await screen.findByText('/v1/billing/purchase/intent returned 404 Not Found: {}')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(onBack).toHaveBeenCalled();
  });
});

describe('PurchaseDialog', () => {
  function dialog(bridge: FakeBridge, card: PaymentCard | null = VISA) {
    const props = { onOpenChange: vi.fn(), onPurchased: vi.fn(), publishableKey: 'pk', card };
    const view = render(<PurchaseDialog open {...props} />);
    return { ...props, bridge, rerender: (open: boolean) => view.rerender(<PurchaseDialog open={open} {...props} />) };
  }
  const quoteBridge = () =>
    installFakeBridge()
      .on('billing_plans', PLANS)
      .on('billing_agents_quote', ({ quantity }: Record<string, unknown>) => ({ unitPriceCents: 4900, totalCents: 4900 * Number(quantity) - 100 }));

  it('quotes 5 agents once the plans are in, steps the quantity, and never goes below 1', async () => {
    const { bridge } = dialog(quoteBridge());
    expect(screen.getByText('Loading…')).toBeTruthy();
    expect(await screen.findByRole('button', { name: 'Buy $244.00' })).toBeTruthy();
    expect(bridge.calls.filter((c) => c.cmd === 'billing_agents_quote').map((c) => c.args)).toEqual([{ quantity: 5 }]);
    expect(screen.getByText('Researcher Bundle')).toBeTruthy();
    expect(screen.getByText('Analyst Bundle')).toBeTruthy();
    for (let i = 0; i < 4; i++) fireEvent.click(screen.getByRole('button', { name: 'Fewer agents' }));
    expect(await screen.findByRole('button', { name: 'Buy $48.00' })).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Fewer agents' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Buy $48.00' }));
    expect(screen.getByRole('heading', { name: 'Review your order' })).toBeTruthy();
    expect(screen.getByText('1 agent')).toBeTruthy();
    expect(screen.getByText('$49.00/agent × 1')).toBeTruthy();
  });

  it('prices an order made before any quote from the plan', async () => {
    dialog(installFakeBridge().on('billing_plans', PLANS).on('billing_agents_quote', () => new Promise(() => {})));
    fireEvent.click(await screen.findByRole('button', { name: 'Buy' }));
    expect(screen.getByText('5 agents')).toBeTruthy();
    expect(screen.getByText('$49.00/agent × 5')).toBeTruthy();
    expect(screen.getByText('$245.00')).toBeTruthy();
  });

  it('keeps the choice list usable when a quote fails, with its text shown', async () => {
    dialog(installFakeBridge().on('billing_plans', PLANS).on('billing_agents_quote', () => Promise.reject('request failed: quote')));
    expect(await screen.findByText('request failed: quote')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Buy' })).toBeTruthy();
  });

  it('pays a bundle with the saved card, closes, then refreshes the wallet', async () => {
    const d = dialog(quoteBridge().on('billing_pay_saved_card', { status: 'succeeded' }));
    fireEvent.click(await screen.findByText('Analyst Bundle'));
    fireEvent.click(screen.getByRole('button', { name: 'Pay $499.00' }));
    await waitFor(() => expect(d.onPurchased).toHaveBeenCalled());
    expect(d.onOpenChange).toHaveBeenCalledWith(false);
    expect(payCalls(d.bridge)[0].args).toMatchObject({ kind: 'bundle', planKey: 'analyst', quantity: null });
  });

  it('gives a new review of the same plan a new request id', async () => {
    const d = dialog(quoteBridge().on('billing_pay_saved_card', { status: 'failed' }));
    fireEvent.click(await screen.findByText('Analyst Bundle'));
    fireEvent.click(screen.getByRole('button', { name: 'Pay $499.00' }));
    await screen.findByText(/You can try again/);
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    fireEvent.click(await screen.findByText('Analyst Bundle'));
    fireEvent.click(screen.getByRole('button', { name: 'Pay $499.00' }));
    await waitFor(() => expect(payCalls(d.bridge)).toHaveLength(2));
    const [a, b] = payCalls(d.bridge).map((c) => c.args.requestId);
    expect(a).not.toBe(b);
  });

  it('starts afresh at each opening: quantity 5, no quote, no error, plans asked again', async () => {
    let plansCalls = 0;
    const d = dialog(
      installFakeBridge()
        .on('billing_plans', () => (++plansCalls === 1 ? Promise.reject('request failed: plans') : PLANS))
        .on('billing_agents_quote', { unitPriceCents: 4900, totalCents: 24500 }),
    );
    expect(await screen.findByText('request failed: plans')).toBeTruthy();
    expect(screen.getByText('Loading…')).toBeTruthy();
    d.rerender(false);
    d.rerender(true);
    expect(await screen.findByRole('button', { name: 'Buy $245.00' })).toBeTruthy();
    expect(screen.queryByText('request failed: plans')).toBeNull();
    expect(screen.getByLabelText('Agents').textContent).toBe('5');
  });
});
