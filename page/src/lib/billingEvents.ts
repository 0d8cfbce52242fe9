// The page's two billing window events. Any view may send them; the wallet state and the frame's
// overage host listen. Kept here because the research views send the shortfall and billing hears it.

export const WALLET_CHANGED = 'billing:wallet-changed';
export const OVERAGE_NEEDED = 'billing:overage-needed';

/** Every wallet on the page reads itself again. */
export function dispatchWalletChanged(): void {
  window.dispatchEvent(new Event(WALLET_CHANGED));
}

/** A run lacks `agentsShort` agents; the overage checkout offers to buy them. */
export function dispatchOverageNeeded(agentsShort: number): void {
  window.dispatchEvent(new CustomEvent(OVERAGE_NEEDED, { detail: agentsShort }));
}

export function onWalletChanged(handler: () => void): () => void {
  window.addEventListener(WALLET_CHANGED, handler);
  return () => window.removeEventListener(WALLET_CHANGED, handler);
}

/**
 * Calls `handler` with the number of agents a run lacks. A detail that is not a whole number above
 * zero cannot be bought and is ignored rather than opening a checkout for nothing.
 */
export function onOverageNeeded(handler: (agentsNeeded: number) => void): () => void {
  const listener = (event: Event) => {
    const detail = (event as CustomEvent<unknown>).detail;
    if (typeof detail === 'number' && Number.isInteger(detail) && detail > 0) handler(detail);
  };
  window.addEventListener(OVERAGE_NEEDED, listener);
  return () => window.removeEventListener(OVERAGE_NEEDED, listener);
}
