// The page's two billing window events, on top of the page-event helpers. Any view may send them; the
// wallet state and the frame's overage host listen.
import { onPageEvent, sendPageEvent } from './pageEvents';

export const WALLET_CHANGED = 'billing:wallet-changed';
export const OVERAGE_NEEDED = 'billing:overage-needed';

/** Every wallet on the page reads itself again. */
export function dispatchWalletChanged(): void {
  sendPageEvent(WALLET_CHANGED, null);
}

/** Whether a shortfall can be bought: a whole number of agents above zero. */
export function isAgentShortfall(value: unknown): value is number {
  return typeof value === 'number' && Number.isInteger(value) && value > 0;
}

/** A run lacks `agentsShort` agents; the overage checkout offers to buy them. */
export function dispatchOverageNeeded(agentsShort: number): void {
  sendPageEvent(OVERAGE_NEEDED, agentsShort);
}

export function onWalletChanged(handler: () => void): () => void {
  return onPageEvent(WALLET_CHANGED, () => handler());
}

/**
 * Calls `handler` with the number of agents a run lacks. A detail that is not a whole number above
 * zero cannot be bought and is ignored rather than opening a checkout for nothing.
 */
export function onOverageNeeded(handler: (agentsNeeded: number) => void): () => void {
  return onPageEvent(OVERAGE_NEEDED, (detail: unknown) => {
    if (isAgentShortfall(detail)) handler(detail);
  });
}
