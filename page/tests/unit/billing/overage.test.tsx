import { beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { loadStripeClient } from '../../../src/billing/loadStripeClient';
import { OverageCheckout } from '../../../src/billing/OverageCheckout';
import { OverageHost } from '../../../src/billing/OverageHost';
import type { PaymentCard } from '../../../src/billing/types';
import { dispatchOverageNeeded } from '../../../src/lib/billingEvents';
import { deferred, installFakeBridge, type FakeBridge } from '../../support/fakeBridge';
import { fakeStripeClient, type FakeStripe } from './fakeStripe';

vi.mock('../../../src/billing/loadStripeClient', () => ({ loadStripeClient: vi.fn() }));
const load = vi.mocked(loadStripeClient);

const VISA: PaymentCard = { brand: 'visa', last4: '4242', expMonth: 3, expYear: 2031 };
const PLANS = {
  plans: [
    { key: 'research', kind: 'bundle', priceCents: 19900, includedAgents: 5 },
    { key: 'payg', kind: 'payg', priceCents: 4900 },
  ],
};
// The total differs from unit × count on purpose: the order line uses the service's total.
const preview = (n: number) => ({ previewId: `ov-${n}`, unitPriceCents: 4900, totalCents: 4900 * n - 50 });

let stripe: FakeStripe;
beforeEach(() => {
  stripe = fakeStripeClient();
  load.mockReset();
  load.mockResolvedValue(stripe.asClient);
});

function bridgeWith(confirm: (args: Record<string, unknown>) => unknown = () => ({ status: 'succeeded' })) {
  return installFakeBridge()
    .on('billing_overage_preview', ({ agentsNeeded }: Record<string, unknown>) => preview(Number(agentsNeeded)))
    .on('billing_plans', PLANS)
    .on('billing_overage_confirm', confirm);
}

function checkout(agentsNeeded: number | null, card: PaymentCard | null = VISA, publishableKey: string | null = 'pk') {
  const props = { onOpenChange: vi.fn(), onResolved: vi.fn(), onNeedsCard: vi.fn(), card, publishableKey };
  const view = render(<OverageCheckout agentsNeeded={agentsNeeded} {...props} />);
  return { ...props, rerender: (n: number | null) => view.rerender(<OverageCheckout agentsNeeded={n} {...props} />) };
}
const confirms = (bridge: FakeBridge) => bridge.calls.filter((c) => c.cmd === 'billing_overage_confirm');

describe('OverageCheckout', () => {
  it.each([
    [1, 'This needs 1 more agent than your wallet has left.', 'Buy 1 agent'],
    [3, 'This needs 3 more agents than your wallet has left.', 'Buy 3 agents'],
  ])('opens for %s with its texts', async (n, description, option) => {
    bridgeWith();
    checkout(n);
    expect(screen.getByRole('heading', { name: 'More agents needed' })).toBeTruthy();
    expect(screen.getByText(description)).toBeTruthy();
    expect(screen.getByText('Loading…')).toBeTruthy();
    expect(await screen.findByText(option)).toBeTruthy();
    expect(screen.getByText('Save with a bundle')).toBeTruthy();
    expect(screen.getByText('Agents you buy never expire')).toBeTruthy();
  });

  it('reviews the offer at the service total and pays with the card on file', async () => {
    const bridge = bridgeWith();
    const c = checkout(3);
    fireEvent.click(await screen.findByText('Buy 3 agents'));
    expect(screen.getByRole('heading', { name: 'Review your order' })).toBeTruthy();
    expect(screen.getByText('$49.00/agent × 3')).toBeTruthy();
    expect(screen.getByText('Charged to your Visa •••• 4242.')).toBeTruthy();
    const pay = screen.getByRole('button', { name: 'Pay $146.50' });
    fireEvent.click(pay);
    fireEvent.click(pay);
    await waitFor(() => expect(c.onResolved).toHaveBeenCalledTimes(1));
    expect(confirms(bridge).map((x) => x.args)).toEqual([{ previewId: 'ov-3' }]);
    expect(c.onOpenChange).toHaveBeenCalledWith(false);
    expect(bridge.commands().some((cmd) => cmd.startsWith('project_run'))).toBe(false);
  });

  it('without a card says so, still confirms, and hands "no_card" to the card dialog', async () => {
    bridgeWith(() => ({ status: 'no_card' }));
    const c = checkout(2, null);
    fireEvent.click(await screen.findByText('Buy 2 agents'));
    expect(
      screen.getByText("You don't have a card on file yet — you'll be asked to add one before anything is charged."),
    ).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Pay $97.50' }));
    await waitFor(() => expect(c.onNeedsCard).toHaveBeenCalled());
    expect(c.onOpenChange).toHaveBeenCalledWith(false);
    expect(c.onResolved).not.toHaveBeenCalled();
  });

  it.each([
    [{ status: 'requires_action' }, 'The card was declined.'],
    [{ status: 'card_declined', message: 'Do not honor.' }, 'Do not honor.'],
  ])('shows a decline %o and lets the user pay the same preview again', async (outcome, text) => {
    const bridge = bridgeWith(() => outcome);
    checkout(2);
    fireEvent.click(await screen.findByText('Buy 2 agents'));
    fireEvent.click(screen.getByRole('button', { name: 'Pay $97.50' }));
    expect(await screen.findByText(text)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Pay $97.50' }));
    await waitFor(() => expect(confirms(bridge)).toHaveLength(2));
    expect(confirms(bridge)[1].args).toEqual({ previewId: 'ov-2' });
  });

  it('replaces the review by the provider form on "requires_action"; its Cancel closes', async () => {
    bridgeWith(() => ({ status: 'requires_action', clientSecret: 'pi_ov_secret' }));
    const c = checkout(2);
    fireEvent.click(await screen.findByText('Buy 2 agents'));
    fireEvent.click(screen.getByRole('button', { name: 'Pay $97.50' }));
    await waitFor(() => expect(stripe.client.elements).toHaveBeenCalledWith({ clientSecret: 'pi_ov_secret' }));
    expect(screen.getByRole('heading', { name: 'Review your order' })).toBeTruthy();
    expect(screen.queryByText('Charged to your Visa •••• 4242.')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(c.onOpenChange).toHaveBeenCalledWith(false);
  });

  it('pays a bundle through the pay step', async () => {
    const bridge = bridgeWith().on('billing_pay_saved_card', { status: 'succeeded' });
    const c = checkout(2);
    fireEvent.click(await screen.findByText('Researcher Bundle'));
    expect(screen.getByRole('heading', { name: 'Review your order' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Pay $199.00' }));
    await waitFor(() => expect(c.onResolved).toHaveBeenCalled());
    expect(bridge.calls.find((x) => x.cmd === 'billing_pay_saved_card')?.args).toMatchObject({ kind: 'bundle', planKey: 'research' });
  });

  it('offers no bundles when the plans fail', async () => {
    bridgeWith().on('billing_plans', () => Promise.reject('request failed: plans'));
    checkout(2);
    expect(await screen.findByText('Buy 2 agents')).toBeTruthy();
    expect(screen.queryByText('Save with a bundle')).toBeNull();
    expect(screen.queryByText('Agents you buy never expire')).toBeNull();
    expect(screen.getByRole('button', { name: 'Cancel' })).toBeTruthy();
    expect(screen.queryByText('request failed: plans')).toBeNull();
  });

  it('shows a failed preview above a Loading… that stays', async () => {
    bridgeWith().on('billing_overage_preview', () => Promise.reject('request failed: preview'));
    checkout(2);
    expect(await screen.findByText('request failed: preview')).toBeTruthy();
    expect(screen.getByText('Loading…')).toBeTruthy();
  });

  it('asks for a new preview when reopened with a new number, and drops late answers of the old one', async () => {
    const first = deferred();
    let calls = 0;
    bridgeWith().on('billing_overage_preview', ({ agentsNeeded }: Record<string, unknown>) => (++calls === 1 ? first.promise : preview(Number(agentsNeeded))));
    const c = checkout(2);
    c.rerender(null);
    c.rerender(5);
    expect(screen.getByText('Loading…')).toBeTruthy();
    expect(await screen.findByText('Buy 5 agents')).toBeTruthy();
    await act(async () => first.resolve(preview(2)));
    expect(screen.queryByText('Buy 2 agents')).toBeNull();
  });

  it('after closing, a late confirmation only refreshes the wallet when it paid, and opens nothing', async () => {
    const answers = [deferred(), deferred()];
    let n = 0;
    bridgeWith(() => answers[n++].promise);
    const c = checkout(2);
    fireEvent.click(await screen.findByText('Buy 2 agents'));
    fireEvent.click(screen.getByRole('button', { name: 'Pay $97.50' }));
    c.rerender(null);
    await act(async () => answers[0].resolve({ status: 'no_card' }));
    expect(c.onNeedsCard).not.toHaveBeenCalled();

    c.rerender(2);
    fireEvent.click(await screen.findByText('Buy 2 agents'));
    fireEvent.click(screen.getByRole('button', { name: 'Pay $97.50' }));
    c.rerender(null);
    await act(async () => answers[1].resolve({ status: 'succeeded' }));
    expect(c.onResolved).toHaveBeenCalledTimes(1);
  });
});

describe('OverageHost', () => {
  it('opens the checkout on the page event and the card dialog on "no_card"', async () => {
    bridgeWith(() => ({ status: 'no_card' }))
      .on('billing_wallet', { balance: 0, status: 'active', publishableKey: 'pk', card: null })
      .on('billing_wallet_setup_intent', { clientSecret: 'seti_1' });
    render(<OverageHost />);
    act(() => dispatchOverageNeeded(0)); // nothing to buy: ignored
    act(() => window.dispatchEvent(new CustomEvent('billing:overage-needed', { detail: 'two' })));
    expect(screen.queryByRole('dialog')).toBeNull();
    act(() => dispatchOverageNeeded(2));
    fireEvent.click(await screen.findByText('Buy 2 agents'));
    fireEvent.click(screen.getByRole('button', { name: 'Pay $97.50' }));
    expect(await screen.findByRole('heading', { name: 'Add a payment method' })).toBeTruthy();
    expect(screen.queryByRole('heading', { name: 'More agents needed' })).toBeNull();
  });
});
