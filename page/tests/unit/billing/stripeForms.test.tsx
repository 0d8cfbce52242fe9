import { beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { CardSetupDialog } from '../../../src/billing/CardSetupDialog';
import { confirmNextAction, STRIPE_UNAVAILABLE } from '../../../src/billing/confirmNextAction';
import { loadStripeClient } from '../../../src/billing/loadStripeClient';
import { StripeCheckout } from '../../../src/billing/StripeCheckout';
import { deferred, installFakeBridge } from '../../support/fakeBridge';
import { fakeStripeClient, type FakeStripe } from './fakeStripe';

vi.mock('../../../src/billing/loadStripeClient', () => ({ loadStripeClient: vi.fn() }));
const load = vi.mocked(loadStripeClient);

let stripe: FakeStripe;
beforeEach(() => {
  stripe = fakeStripeClient();
  load.mockReset();
  load.mockResolvedValue(stripe.asClient);
});

function checkout(mode: 'payment' | 'setup', handlers = { onCancel: vi.fn(), onSuccess: vi.fn() }) {
  render(
    <StripeCheckout publishableKey="pk_test_1" clientSecret="pi_1_secret_2" mode={mode} submitLabel="Pay $49.00" {...handlers} />,
  );
  return handlers;
}

describe('StripeCheckout', () => {
  it('builds the form from the client secret alone and confirms a payment with redirect "if_required"', async () => {
    const { onSuccess } = checkout('payment');
    const submit = screen.getByRole('button', { name: 'Pay $49.00' });
    expect((submit as HTMLButtonElement).disabled).toBe(true); // no client yet
    await waitFor(() => expect((submit as HTMLButtonElement).disabled).toBe(false));
    expect(load).toHaveBeenCalledWith('pk_test_1');
    expect(stripe.client.elements.mock.calls).toEqual([[{ clientSecret: 'pi_1_secret_2' }]]);
    expect(stripe.elements.create.mock.calls).toEqual([['payment']]);
    expect(stripe.element.mount).toHaveBeenCalledTimes(1);

    fireEvent.click(submit);
    await waitFor(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    expect(stripe.client.confirmPayment.mock.calls).toEqual([[{ elements: stripe.elements, redirect: 'if_required' }]]);
    expect(stripe.client.confirmSetup).not.toHaveBeenCalled();
  });

  it('confirms a set-up in mode "setup"', async () => {
    const { onSuccess } = checkout('setup');
    await waitFor(() => expect(stripe.element.mount).toHaveBeenCalled());
    fireEvent.click(screen.getByRole('button', { name: 'Pay $49.00' }));
    await waitFor(() => expect(onSuccess).toHaveBeenCalled());
    expect(stripe.client.confirmSetup.mock.calls).toEqual([[{ elements: stripe.elements, redirect: 'if_required' }]]);
  });

  it.each([
    ['the provider\'s message', { error: { message: 'Your card was declined.' } }, 'Your card was declined.'],
    ['an error without a message', { error: {} }, 'Something went wrong. Please try again.'],
    ['a confirmation that throws', new Error('network down'), 'network down'],
  ])('shows %s and stays open with both buttons enabled', async (_, answer, text) => {
    if (answer instanceof Error) stripe.client.confirmPayment.mockRejectedValue(answer);
    else stripe.client.confirmPayment.mockResolvedValue(answer);
    const { onSuccess } = checkout('payment');
    await waitFor(() => expect(stripe.element.mount).toHaveBeenCalled());
    fireEvent.click(screen.getByRole('button', { name: 'Pay $49.00' }));
    expect(await screen.findByText(text)).toBeTruthy();
    expect(onSuccess).not.toHaveBeenCalled();
    expect((screen.getByRole('button', { name: 'Pay $49.00' }) as HTMLButtonElement).disabled).toBe(false);
    expect((screen.getByRole('button', { name: 'Cancel' }) as HTMLButtonElement).disabled).toBe(false);
  });

  it('confirms once for two quick presses', async () => {
    const answer = deferred<object>();
    stripe.client.confirmPayment.mockReturnValue(answer.promise);
    checkout('payment');
    await waitFor(() => expect(stripe.element.mount).toHaveBeenCalled());
    const submit = screen.getByRole('button', { name: 'Pay $49.00' });
    fireEvent.click(submit);
    fireEvent.click(submit);
    expect(stripe.client.confirmPayment).toHaveBeenCalledTimes(1);
    expect((screen.getByRole('button', { name: 'Cancel' }) as HTMLButtonElement).disabled).toBe(true);
    await act(async () => answer.resolve({}));
  });

  it('says plainly when the provider cannot be loaded; submit stays off and cancel works', async () => {
    load.mockRejectedValue(new Error('Failed to load Stripe.js'));
    const { onCancel } = checkout('payment');
    expect(await screen.findByText(/Paying with a new card needs Stripe's card form.*Failed to load Stripe\.js/)).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Pay $49.00' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(onCancel).toHaveBeenCalled();
  });
});

describe('confirmNextAction', () => {
  it.each([
    [{ paymentIntent: { status: 'succeeded' } }, null],
    [{ paymentIntent: { status: 'processing' } }, null],
    [{ paymentIntent: { status: 'requires_payment_method' } }, "Your card couldn't be verified. Please try again or use a different payment method."],
    [{}, "Your card couldn't be verified. Please try again or use a different payment method."],
    [{ error: { message: 'Authentication failed.' } }, 'Authentication failed.'],
    [{ error: {} }, "Your card couldn't be verified."],
  ])('%o -> %s', async (answer, text) => {
    stripe.client.handleNextAction.mockResolvedValue(answer);
    expect(await confirmNextAction('pk_test_1', 'pi_9_secret')).toBe(text);
    expect(stripe.client.handleNextAction.mock.calls).toEqual([[{ clientSecret: 'pi_9_secret' }]]);
  });

  it('gives the load text without a client, and passes a failing call on', async () => {
    load.mockRejectedValueOnce(new Error('Failed to load Stripe.js'));
    expect(await confirmNextAction('pk', 's')).toBe(STRIPE_UNAVAILABLE);
    stripe.client.handleNextAction.mockRejectedValue(new Error('boom'));
    await expect(confirmNextAction('pk', 's')).rejects.toThrow('boom');
  });
});

describe('CardSetupDialog', () => {
  it.each([
    [false, 'Add a payment method', "Saved securely with Stripe. You won't be charged until you use it."],
    [true, 'Update payment method', "Your current card is replaced once the new one is saved. You won't be charged now."],
  ])('replacing %s: %s', async (replacing, title, description) => {
    installFakeBridge().on('billing_wallet_setup_intent', { clientSecret: 'seti_1' });
    render(<CardSetupDialog open onOpenChange={vi.fn()} publishableKey="pk" onSaved={vi.fn()} replacing={replacing} />);
    expect(screen.getByRole('heading', { name: title })).toBeTruthy();
    expect(screen.getByText(description)).toBeTruthy();
    expect(await screen.findByRole('button', { name: 'Save card' })).toBeTruthy();
  });

  it('asks for a new set-up at each opening, shows Loading… until it answers, closes then saves', async () => {
    let secrets = 0;
    const bridge = installFakeBridge().on('billing_wallet_setup_intent', () => ({ clientSecret: `seti_${++secrets}` }));
    const onOpenChange = vi.fn();
    const onSaved = vi.fn();
    const props = { onOpenChange, publishableKey: 'pk', onSaved };
    const { rerender } = render(<CardSetupDialog open {...props} />);
    await waitFor(() => expect(stripe.client.elements).toHaveBeenCalledWith({ clientSecret: 'seti_1' }));
    rerender(<CardSetupDialog open={false} {...props} />);
    rerender(<CardSetupDialog open {...props} />);
    expect(screen.getByText('Loading…')).toBeTruthy();
    await waitFor(() => expect(stripe.client.elements).toHaveBeenCalledWith({ clientSecret: 'seti_2' }));
    expect(bridge.commands().filter((c) => c === 'billing_wallet_setup_intent')).toHaveLength(2);

    await waitFor(() => expect((screen.getByRole('button', { name: 'Save card' }) as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(screen.getByRole('button', { name: 'Save card' }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledTimes(1));
    expect(onOpenChange).toHaveBeenCalledWith(false);
    expect(onOpenChange.mock.invocationCallOrder[0]).toBeLessThan(onSaved.mock.invocationCallOrder[0]);
  });

  it('shows only the text of a failed set-up request', async () => {
    installFakeBridge().on('billing_wallet_setup_intent', () => Promise.reject('request failed: offline'));
    render(<CardSetupDialog open onOpenChange={vi.fn()} publishableKey="pk" onSaved={vi.fn()} />);
    expect(await screen.findByText('request failed: offline')).toBeTruthy();
    expect(screen.queryByText('Loading…')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Save card' })).toBeNull();
  });

  it('drops a set-up answer that arrives after the dialog closed', async () => {
    const late = deferred();
    installFakeBridge().on('billing_wallet_setup_intent', () => late.promise);
    const props = { onOpenChange: vi.fn(), publishableKey: 'pk', onSaved: vi.fn() };
    const { rerender } = render(<CardSetupDialog open {...props} />);
    rerender(<CardSetupDialog open={false} {...props} />);
    await act(async () => late.resolve({ clientSecret: 'seti_late' }));
    expect(stripe.client.elements).not.toHaveBeenCalled();
  });

  it('waits with Loading… while the publishable key is unknown', async () => {
    installFakeBridge().on('billing_wallet_setup_intent', { clientSecret: 'seti_1' });
    render(<CardSetupDialog open onOpenChange={vi.fn()} publishableKey={null} onSaved={vi.fn()} />);
    await act(async () => undefined);
    expect(screen.getByText('Loading…')).toBeTruthy();
    expect(load).not.toHaveBeenCalled();
  });
});

describe('StripeCheckout with a secret the provider refuses', () => {
  it('shows the plain text instead of a form', async () => {
    stripe.client.elements.mockImplementation(() => {
      throw new Error('Invalid value for elements(): clientSecret should be a client secret');
    });
    checkout('payment');
    expect(await screen.findByText(/Paying with a new card needs Stripe's card form.*Invalid value for elements/)).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Pay $49.00' }) as HTMLButtonElement).disabled).toBe(true);
  });
});
