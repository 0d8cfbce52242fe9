import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { dispatchWalletChanged, onWalletChanged } from '../lib/billingEvents';
import * as nativeApi from '../lib/nativeApi';
import { useLatestLoad } from '../lib/useLatestLoad';
import type { PaymentCard, Wallet } from './types';

export type WalletStatus = 'loading' | 'ready' | 'unavailable';

/** How many reads one re-read makes at most, and the pause after each one that did not show the change. */
export const REREAD_ATTEMPTS = 20;
export const REREAD_DELAY_MS = 1500;

/** After a purchase: the first wallet ever read, or any change of the balance. */
export function balanceChanged(before: Wallet | null, after: Wallet): boolean {
  return before === null || after.balance !== before.balance;
}

const cardFields = (card: PaymentCard | null | undefined) => [card?.last4, card?.brand, card?.expMonth, card?.expYear];

/** After a card change: an active wallet whose card differs in any of its four shown values. */
export function cardChanged(before: Wallet | null, after: Wallet): boolean {
  if (after.status !== 'active') return false;
  const old = cardFields(before?.card);
  return cardFields(after.card).some((value, i) => (value ?? null) !== (old[i] ?? null));
}

function asWallet(answer: unknown): Wallet | null {
  return answer !== null && typeof answer === 'object' ? (answer as Wallet) : null;
}

export interface WalletState {
  wallet: Wallet | null;
  status: WalletStatus;
  refresh: () => void;
  refreshAfterPurchase: () => void;
  refreshAfterCardSaved: () => void;
}

/**
 * One view's copy of the wallet: read at mount and on every "billing:wallet-changed", and re-read
 * after a payment or card change until the service shows it. Only the newest re-read of an
 * instance runs; unmounting ends it.
 */
export function useWallet(): WalletState {
  const [wallet, setWallet] = useState<Wallet | null>(null);
  const [status, setStatus] = useState<WalletStatus>('loading');
  const latestWallet = useRef<Wallet | null>(null);
  latestWallet.current = wallet;
  const generation = useRef(0);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const load = useLatestLoad();
  const refresh = useCallback(() => {
    load.run(nativeApi.billingWallet, {
      onValue: (answer) => {
        const read = asWallet(answer);
        setWallet(read);
        setStatus(read ? 'ready' : 'unavailable');
      },
      onError: () => {
        setWallet(null);
        setStatus('unavailable');
      },
    });
  }, [load]);

  const reread = useCallback((changed: (before: Wallet | null, after: Wallet) => boolean) => {
    const mine = ++generation.current;
    if (timer.current) clearTimeout(timer.current);
    const before = latestWallet.current;
    let attempts = 0;
    const again = () => {
      if (attempts < REREAD_ATTEMPTS) timer.current = setTimeout(step, REREAD_DELAY_MS);
    };
    const step = () => {
      if (mine !== generation.current) return;
      attempts += 1;
      nativeApi.billingWallet().then(
        (answer) => {
          if (mine !== generation.current) return;
          const read = asWallet(answer);
          if (!read) return again();
          setWallet(read);
          setStatus('ready');
          if (changed(before, read)) dispatchWalletChanged();
          else again();
        },
        () => {
          if (mine === generation.current) again();
        },
      );
    };
    step();
  }, []);

  useEffect(() => {
    refresh();
    const stop = onWalletChanged(refresh);
    return () => {
      generation.current += 1;
      if (timer.current) clearTimeout(timer.current);
      stop();
    };
  }, [refresh]);

  const refreshAfterPurchase = useCallback(() => reread(balanceChanged), [reread]);
  const refreshAfterCardSaved = useCallback(() => reread(cardChanged), [reread]);

  return useMemo(
    () => ({ wallet, status, refresh, refreshAfterPurchase, refreshAfterCardSaved }),
    [wallet, status, refresh, refreshAfterPurchase, refreshAfterCardSaved],
  );
}
