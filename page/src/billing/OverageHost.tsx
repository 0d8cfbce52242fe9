import { useEffect, useState } from 'react';
import { onOverageNeeded } from '../lib/billingEvents';
import { CardSetupDialog } from './CardSetupDialog';
import { OverageCheckout } from './OverageCheckout';
import { useWallet } from './useWallet';

/**
 * Hears "billing:overage-needed" for the whole signed-in frame and hosts the overage checkout and
 * the card set-up it may lead to. The frame mounts it beside the rail, not inside it, so a
 * shortfall announced while the sidebar is collapsed still opens the checkout.
 */
export function OverageHost() {
  const { wallet, refreshAfterPurchase, refreshAfterCardSaved } = useWallet();
  const [agentsNeeded, setAgentsNeeded] = useState<number | null>(null);
  const [cardSetupOpen, setCardSetupOpen] = useState(false);

  useEffect(() => onOverageNeeded(setAgentsNeeded), []);

  const publishableKey = wallet?.publishableKey ?? null;
  return (
    <>
      <OverageCheckout
        agentsNeeded={agentsNeeded}
        onOpenChange={(open) => !open && setAgentsNeeded(null)}
        publishableKey={publishableKey}
        card={wallet?.card ?? null}
        onResolved={refreshAfterPurchase}
        onNeedsCard={() => setCardSetupOpen(true)}
      />
      <CardSetupDialog
        open={cardSetupOpen}
        onOpenChange={setCardSetupOpen}
        publishableKey={publishableKey}
        onSaved={refreshAfterCardSaved}
      />
    </>
  );
}
