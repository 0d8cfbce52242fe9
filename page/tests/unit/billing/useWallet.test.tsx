import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import { balanceChanged, cardChanged, REREAD_DELAY_MS, useWallet } from '../../../src/billing/useWallet';
import type { Wallet } from '../../../src/billing/types';
import { WALLET_CHANGED, dispatchWalletChanged } from '../../../src/lib/billingEvents';
import { deferred, installFakeBridge, type Deferred, type FakeBridge } from '../../support/fakeBridge';

const VISA = { brand: 'visa', last4: '4242', expMonth: 8, expYear: 2028 };
const wallet = (balance: number, extra: Partial<Wallet> = {}): Wallet => ({
  balance,
  status: 'active',
  publishableKey: 'pk_test_1',
  card: VISA,
  ...extra,
});

/** Lets pending answers settle and runs the timers due in the next `ms`. */
const advance = (ms = 0) => act(() => vi.advanceTimersByTimeAsync(ms));
const walletCalls = (bridge: FakeBridge) => bridge.commands().filter((c) => c === 'billing_wallet').length;

let changedEvents = 0;
const countChanged = () => (changedEvents += 1);

beforeEach(() => {
  vi.useFakeTimers();
  changedEvents = 0;
  window.addEventListener(WALLET_CHANGED, countChanged);
});
afterEach(() => {
  window.removeEventListener(WALLET_CHANGED, countChanged);
  vi.useRealTimers();
});

describe('change rules', () => {
  it.each([
    [null, wallet(3), true],
    [wallet(3), wallet(3), false],
    [wallet(3), wallet(8), true],
    [wallet(3), wallet(0), true],
  ])('after a purchase: %o then %o -> %s', (before, after, changed) => {
    expect(balanceChanged(before, after)).toBe(changed);
  });

  it.each([
    ['a first card', wallet(1, { card: null }), wallet(1), true],
    ['no wallet before', null, wallet(1), true],
    ['the same card again', wallet(1), wallet(1, { card: { ...VISA } }), false],
    ['new last digits', wallet(1), wallet(1, { card: { ...VISA, last4: '0005' } }), true],
    ['new expiry year', wallet(1), wallet(1, { card: { ...VISA, expYear: 2031 } }), true],
    ['new brand', wallet(1), wallet(1, { card: { ...VISA, brand: 'amex' } }), true],
    ['a new card on a wallet that is not active', wallet(1, { card: null }), wallet(1, { status: 'past_due' }), false],
    ['still no card', wallet(1, { card: null }), wallet(1, { card: null }), false],
  ])('after a card change: %s -> %s', (_, before, after, changed) => {
    expect(cardChanged(before, after)).toBe(changed);
  });
});

describe('useWallet', () => {
  it('loads at mount and again on the page event; a failed load turns it unavailable', async () => {
    let answer: () => unknown = () => wallet(4);
    const bridge = installFakeBridge().on('billing_wallet', () => answer());
    const { result } = renderHook(() => useWallet());
    expect(result.current.status).toBe('loading');
    await advance();
    expect(result.current).toMatchObject({ status: 'ready', wallet: { balance: 4 } });

    answer = () => Promise.reject('request failed: offline');
    act(() => dispatchWalletChanged());
    await advance();
    expect(result.current).toMatchObject({ status: 'unavailable', wallet: null });

    answer = () => null; // a null wallet is no wallet
    act(() => dispatchWalletChanged());
    await advance();
    expect(result.current.status).toBe('unavailable');
    expect(walletCalls(bridge)).toBe(3);
  });

  it('re-reads at most 20 times, 1,500 ms apart, when the balance never changes', async () => {
    const bridge = installFakeBridge().on('billing_wallet', () => wallet(3));
    const { result } = renderHook(() => useWallet());
    await advance();
    act(() => result.current.refreshAfterPurchase());
    await advance();
    expect(walletCalls(bridge)).toBe(2); // the mount read and the first re-read, at once
    await advance(REREAD_DELAY_MS - 1);
    expect(walletCalls(bridge)).toBe(2);
    await advance(1);
    expect(walletCalls(bridge)).toBe(3);
    await advance(REREAD_DELAY_MS * 40);
    expect(walletCalls(bridge)).toBe(21);
    expect(changedEvents).toBe(0);
  });

  it('stops at the change, tells every wallet, and retries failed reads within the 20', async () => {
    const answers: Array<() => unknown> = [
      () => wallet(3), // mount
      () => Promise.reject('request failed: timeout'),
      () => wallet(3),
      () => wallet(8),
    ];
    const bridge = installFakeBridge().on('billing_wallet', () => (answers.shift() ?? (() => wallet(8)))());
    const { result } = renderHook(() => useWallet());
    await advance();
    act(() => result.current.refreshAfterPurchase());
    await advance(REREAD_DELAY_MS * 2);
    expect(result.current.wallet?.balance).toBe(8);
    expect(changedEvents).toBe(1);
    const callsAtChange = walletCalls(bridge);
    expect(callsAtChange).toBe(5); // mount, three re-reads, and the refresh the event starts
    await advance(REREAD_DELAY_MS * 10);
    expect(walletCalls(bridge)).toBe(callsAtChange);
  });

  it('counts the first wallet ever read as the change after a purchase', async () => {
    const first: Deferred = deferred();
    let calls = 0;
    installFakeBridge().on('billing_wallet', () => (++calls === 1 ? first.promise : wallet(2)));
    const { result } = renderHook(() => useWallet());
    act(() => result.current.refreshAfterPurchase()); // the mount read has not answered yet
    await advance();
    expect(changedEvents).toBe(1);
  });

  it('keeps reading after a card is saved until the wallet is active with the new card', async () => {
    const answers = [
      wallet(1, { card: null }),
      wallet(1, { card: VISA, status: 'incomplete' }),
      wallet(1, { card: VISA, status: 'active' }),
    ];
    const bridge = installFakeBridge().on('billing_wallet', () => answers.shift() ?? wallet(1));
    const { result } = renderHook(() => useWallet());
    await advance();
    act(() => result.current.refreshAfterCardSaved());
    await advance();
    expect(changedEvents).toBe(0);
    await advance(REREAD_DELAY_MS);
    expect(changedEvents).toBe(1);
    expect(walletCalls(bridge)).toBe(4); // mount, two re-reads, the event's refresh
  });

  it('lets a newer re-read supersede an older one: the old one applies nothing and calls no more', async () => {
    const pending: Deferred[] = [];
    const bridge = installFakeBridge().on('billing_wallet', () => {
      const d = deferred();
      pending.push(d);
      return d.promise;
    });
    const { result } = renderHook(() => useWallet());
    pending[0].resolve(wallet(3));
    await advance();
    act(() => result.current.refreshAfterPurchase()); // pending[1]
    act(() => result.current.refreshAfterCardSaved()); // pending[2]
    pending[1].resolve(wallet(99)); // the superseded read answers late
    await advance();
    expect(result.current.wallet?.balance).toBe(3);
    expect(changedEvents).toBe(0);
    pending[2].resolve(wallet(3));
    await advance(REREAD_DELAY_MS);
    expect(walletCalls(bridge)).toBe(4); // only the newer re-read goes on
  });

  it('makes no further call once its view has closed', async () => {
    const bridge = installFakeBridge().on('billing_wallet', () => wallet(3));
    const { result, unmount } = renderHook(() => useWallet());
    await advance();
    act(() => result.current.refreshAfterPurchase());
    await advance();
    const before = walletCalls(bridge);
    unmount();
    await advance(REREAD_DELAY_MS * 30);
    expect(walletCalls(bridge)).toBe(before);
  });
});
