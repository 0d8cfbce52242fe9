import { useCallback, useEffect, useState } from 'react';
import { CreditCardIcon, Loader2Icon, PlusIcon } from 'lucide-react';
import { errorText } from '../lib/bridge';
import { dispatchWalletChanged } from '../lib/billingEvents';
import * as nativeApi from '../lib/nativeApi';
import { Button } from '../lib/ui/button';
import { ConfirmDialog } from '../lib/ui/confirm-dialog';
import { toast } from '../lib/ui/sonner';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '../lib/ui/tabs';
import { useLatestLoad } from '../lib/useLatestLoad';
import { cn } from '../lib/utils';
import { CardSetupDialog } from './CardSetupDialog';
import { EMPTY_LEDGER_TEXT, HOURS_PER_AGENT, LEDGER_PAGE_SIZE, ledgerPage } from './ledger';
import { LedgerRow } from './LedgerRow';
import { cardExpired, cardLine, expiryText } from './money';
import { PurchaseDialog } from './PurchaseDialog';
import type { LedgerEntry, LedgerFilter, PaymentCard, Wallet } from './types';
import { useWallet } from './useWallet';

const FILTERS: Array<{ value: LedgerFilter; label: string }> = [
  { value: 'all', label: 'All' },
  { value: 'usage', label: 'Usage' },
  { value: 'purchases', label: 'Purchases' },
];
const COLUMN_WIDTHS = ['112px', undefined, '60px', '76px', '60px', '84px'];

export interface BillingViewProps {
  onOpenProject: (uuid: string) => void;
}

/** The wallet, the card on file and the wallet's activity, page by page, with receipts. */
export function BillingView({ onOpenProject }: BillingViewProps) {
  const { wallet, status, refreshAfterPurchase, refreshAfterCardSaved } = useWallet();
  const [filter, setFilter] = useState<LedgerFilter>('all');
  const [entries, setEntries] = useState<LedgerEntry[] | null>(null);
  const [nextCursor, setNextCursor] = useState<string | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [loadingMore, setLoadingMore] = useState(false);
  const [receiptBusy, setReceiptBusy] = useState<string | null>(null);
  const [purchaseOpen, setPurchaseOpen] = useState(false);
  const [cardSetupOpen, setCardSetupOpen] = useState(false);
  const [removeOpen, setRemoveOpen] = useState(false);
  const [removing, setRemoving] = useState(false);
  const firstPage = useLatestLoad();
  const morePages = useLatestLoad();

  const balance = wallet?.balance;
  useEffect(() => {
    if (status === 'unavailable') return;
    morePages.cancel(); // a further page of the old list must not land on the new one
    setLoadingMore(false);
    firstPage.run(() => nativeApi.billingLedger(filter, LEDGER_PAGE_SIZE, null), {
      onValue: (answer) => {
        const page = ledgerPage(answer);
        setEntries(page.entries);
        setNextCursor(page.nextCursor);
        setLoadError(null);
      },
      onError: (message) => {
        setLoadError(message);
        setEntries((shown) => shown ?? []);
      },
    });
  }, [filter, balance, status, firstPage, morePages]);

  const chooseFilter = (value: string) => {
    if (value === filter) return;
    firstPage.cancel(); // the old filter's list must not land on the new one
    setFilter(value as LedgerFilter);
    setEntries(null);
    setNextCursor(null);
  };

  const loadMore = () => {
    if (!nextCursor || loadingMore) return;
    setLoadingMore(true);
    morePages.run(() => nativeApi.billingLedger(filter, LEDGER_PAGE_SIZE, nextCursor), {
      onValue: (answer) => {
        const page = ledgerPage(answer);
        setEntries((shown) => [...(shown ?? []), ...page.entries]);
        setNextCursor(page.nextCursor);
        setLoadingMore(false);
      },
      onError: (message) => {
        toast.error(`Couldn't load more activity: ${message}`);
        setLoadingMore(false);
      },
    });
  };

  const openReceipt = useCallback(async (entry: LedgerEntry) => {
    setReceiptBusy(entry.id);
    try {
      const answer = (await nativeApi.billingReceipt(entry.id)) as { url?: unknown } | null;
      if (typeof answer?.url !== 'string' || !answer.url) throw 'the service sent no receipt link';
      await nativeApi.openExternal(answer.url);
    } catch (reason) {
      toast.error(`Couldn't open the receipt: ${errorText(reason)}`);
    } finally {
      setReceiptBusy(null);
    }
  }, []);

  const removeCard = async () => {
    setRemoving(true);
    try {
      await nativeApi.billingCardRemove();
      setRemoveOpen(false);
      dispatchWalletChanged();
      toast.success('Payment method removed');
    } catch (reason) {
      toast.error(`Couldn't remove the payment method: ${errorText(reason)}`);
    } finally {
      setRemoving(false);
    }
  };

  if (status === 'loading') {
    return (
      <section className="flex flex-col gap-2">
        <h1>Billing</h1>
        <p className="dim">Loading…</p>
      </section>
    );
  }
  if (status === 'unavailable' || !wallet) {
    return (
      <section className="flex flex-col gap-2">
        <h1>Billing</h1>
        <p className="dim">
          Billing isn't available for this account yet. If you expected to see your agents here, try again in a moment.
        </p>
      </section>
    );
  }

  const card = wallet.card ?? null;
  return (
    <section className="flex flex-col gap-7" aria-label="Billing">
      <div className="view-head">
        <h1>Billing</h1>
        <p className="dim">Your agents, how you pay for them, and everything that's happened to your balance.</p>
      </div>

      <div className="flex flex-col gap-2">
        <div className="grid gap-4 md:grid-cols-2">
          <AgentsPanel wallet={wallet} onAddAgents={() => setPurchaseOpen(true)} />
          <PaymentPanel card={card} onSetup={() => setCardSetupOpen(true)} onRemove={() => setRemoveOpen(true)} />
        </div>
        <p className="dim text-xs">Payments are processed by Stripe. Tavlo never sees or stores your card number.</p>
      </div>

      {/* The table is the tabs' one panel: every filter shows the same columns. */}
      <Tabs value={filter} onValueChange={chooseFilter} className="flex flex-col gap-3">
        <div className="flex items-center justify-between gap-4">
          <h2>Activity</h2>
          <TabsList>
            {FILTERS.map(({ value, label }) => (
              <TabsTrigger key={value} value={value} className="bg-transparent px-3">
                {label}
              </TabsTrigger>
            ))}
          </TabsList>
        </div>
        <TabsContent value={filter} className="flex flex-col gap-3">
          <div className="overflow-hidden rounded-lg border bg-card px-4">
            <table aria-label="Billing activity" className="w-full table-fixed border-collapse">
              <colgroup>
                {COLUMN_WIDTHS.map((width, i) => (
                  <col key={i} style={width ? { width } : undefined} />
                ))}
              </colgroup>
              <thead>
                <tr className="text-left text-xs font-medium text-muted-foreground">
                  <th className="py-2.5 pr-3 font-medium">Date</th>
                  <th className="py-2.5 pr-3 font-medium">Description</th>
                  <th className="py-2.5 pr-3 text-right font-medium">Agents</th>
                  <th className="py-2.5 pr-3 text-right font-medium">Amount</th>
                  <th className="py-2.5 pr-3 text-right font-medium">Balance</th>
                  <th className="py-2.5 text-right font-medium">
                    <span className="sr-only">Actions</span>
                  </th>
                </tr>
              </thead>
              <tbody>
                <LedgerBody
                  filter={filter}
                  entries={entries}
                  loadError={loadError}
                  receiptBusy={receiptBusy}
                  onReceipt={(entry) => void openReceipt(entry)}
                  onOpenProject={onOpenProject}
                />
              </tbody>
            </table>
          </div>
          {nextCursor && (
            <Button variant="outline" className="self-center" disabled={loadingMore} onClick={loadMore}>
              {loadingMore && <Loader2Icon className="animate-spin" aria-hidden="true" />}
              Load more
            </Button>
          )}
        </TabsContent>
      </Tabs>

      <PurchaseDialog
        open={purchaseOpen}
        onOpenChange={setPurchaseOpen}
        publishableKey={wallet.publishableKey ?? null}
        card={card}
        onPurchased={refreshAfterPurchase}
      />
      <CardSetupDialog
        open={cardSetupOpen}
        onOpenChange={setCardSetupOpen}
        publishableKey={wallet.publishableKey ?? null}
        replacing={card !== null}
        onSaved={refreshAfterCardSaved}
      />
      <ConfirmDialog
        open={removeOpen}
        title="Remove this payment method?"
        description={`${card ? cardLine(card) : 'This card'} will be removed from your account. Your agents aren't affected — you'll just need to add a card again the next time you buy or top up.`}
        cancelLabel="Cancel"
        confirmLabel="Remove"
        busy={removing}
        busyLabel={
          <>
            <Loader2Icon className="animate-spin" aria-hidden="true" />
            Remove
          </>
        }
        onCancel={() => setRemoveOpen(false)}
        onConfirm={() => void removeCard()}
      />
    </section>
  );
}

function PanelLabel({ children }: { children: string }) {
  return <span className="text-[11px] font-semibold tracking-wider text-muted-foreground uppercase">{children}</span>;
}

function AgentsPanel({ wallet, onAddAgents }: { wallet: Wallet; onAddAgents: () => void }) {
  const { balance, agentsRun } = wallet;
  return (
    <div className="flex flex-col gap-3 rounded-lg border bg-card p-5" data-slot="agents-panel">
      <PanelLabel>Agents</PanelLabel>
      <div className="flex flex-col gap-1">
        <div className="flex items-baseline gap-2">
          <span className="text-4xl font-semibold tracking-tight tabular-nums">{String(balance)}</span>
          <span className="text-sm text-muted-foreground">{balance === 1 ? 'agent left' : 'agents left'}</span>
        </div>
        {balance <= 0 ? (
          <p className="m-0 text-sm text-destructive">You're out of agents — add more to keep running.</p>
        ) : balance <= 3 ? (
          <p className="m-0 text-sm text-warning">Running low.</p>
        ) : null}
      </div>
      {typeof agentsRun === 'number' && (
        <div className="flex flex-col gap-1.5">
          <dl className="m-0 grid grid-cols-2 gap-3">
            <div>
              <dt className="text-xs text-muted-foreground">Agents run</dt>
              <dd className="m-0 text-lg font-semibold tabular-nums">{agentsRun.toLocaleString()}</dd>
            </div>
            <div>
              <dt className="text-xs text-muted-foreground">Est. time saved</dt>
              <dd className="m-0 text-lg font-semibold tabular-nums">
                {agentsRun > 0 ? `~${(agentsRun * HOURS_PER_AGENT).toLocaleString()} hrs` : '—'}
              </dd>
            </div>
          </dl>
          <p className="dim text-xs">Estimated at {HOURS_PER_AGENT} hours of manual work per agent.</p>
        </div>
      )}
      <Button className="mt-auto self-start" onClick={onAddAgents}>
        <PlusIcon aria-hidden="true" />
        Add agents
      </Button>
    </div>
  );
}

function PaymentPanel({ card, onSetup, onRemove }: { card: PaymentCard | null; onSetup: () => void; onRemove: () => void }) {
  const expiry = card && expiryText(card);
  const expired = card ? cardExpired(card.expMonth, card.expYear) : false;
  return (
    <div className="flex flex-col gap-3 rounded-lg border bg-card p-5" data-slot="payment-panel">
      <PanelLabel>Payment method</PanelLabel>
      {card ? (
        <>
          <div className="flex items-center gap-3">
            <CreditCardIcon className="size-6 shrink-0 text-muted-foreground" aria-hidden="true" />
            <div className="flex flex-col">
              <span className="font-medium">{cardLine(card)}</span>
              <span className={cn('text-sm text-muted-foreground', expired && 'text-destructive')}>
                {expiry ? `${expired ? 'Expired' : 'Expires'} ${expiry}` : 'No expiry on file'}
              </span>
            </div>
          </div>
          <div className="mt-auto flex gap-2">
            <Button variant="outline" onClick={onSetup}>
              Update
            </Button>
            <Button variant="ghost" className="hover:bg-destructive/10 hover:text-destructive" onClick={onRemove}>
              Remove
            </Button>
          </div>
        </>
      ) : (
        <>
          <div className="flex flex-col gap-1">
            <span className="font-medium">No payment method on file</span>
            <span className="text-sm text-muted-foreground">Add a card to top up in one click when you run low mid-run.</span>
          </div>
          <Button variant="outline" className="mt-auto self-start" onClick={onSetup}>
            <PlusIcon aria-hidden="true" />
            Add payment method
          </Button>
        </>
      )}
    </div>
  );
}

interface LedgerBodyProps {
  filter: LedgerFilter;
  entries: LedgerEntry[] | null;
  loadError: string | null;
  receiptBusy: string | null;
  onReceipt: (entry: LedgerEntry) => void;
  onOpenProject: (uuid: string) => void;
}

function LedgerBody({ filter, entries, loadError, receiptBusy, onReceipt, onOpenProject }: LedgerBodyProps) {
  if (entries === null) {
    return (
      <>
        {[0, 1, 2, 3].map((i) => (
          <tr key={i} className="border-t" aria-hidden="true" data-slot="ledger-placeholder">
            <td colSpan={6} className="py-3">
              <div className="h-5 animate-pulse rounded bg-muted" />
            </td>
          </tr>
        ))}
      </>
    );
  }
  if (entries.length === 0) {
    return (
      <tr className="border-t">
        <td colSpan={6} className="py-6 text-sm">
          {loadError ? (
            <span role="alert" className="text-destructive wrap-anywhere">Couldn't load your activity: {loadError}</span>
          ) : (
            <span className="text-muted-foreground">{EMPTY_LEDGER_TEXT[filter]}</span>
          )}
        </td>
      </tr>
    );
  }
  return (
    <>
      {entries.map((entry) => (
        <LedgerRow
          key={entry.id}
          entry={entry}
          receiptBusy={receiptBusy === entry.id}
          onReceipt={() => onReceipt(entry)}
          onOpenProject={onOpenProject}
        />
      ))}
    </>
  );
}
