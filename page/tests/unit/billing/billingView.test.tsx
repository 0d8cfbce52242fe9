import { describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { BillingView } from '../../../src/billing/BillingView';
import { loadStripeClient } from '../../../src/billing/loadStripeClient';
import type { LedgerEntry, Wallet } from '../../../src/billing/types';
import { dispatchWalletChanged } from '../../../src/lib/billingEvents';
import { Toaster } from '../../../src/lib/ui/sonner';
import { deferred, installFakeBridge, type Deferred, type FakeBridge } from '../../support/fakeBridge';
import { findEnabledButton } from '../../support/queries';

vi.mock('../../../src/billing/loadStripeClient', () => ({ loadStripeClient: vi.fn(() => new Promise(() => {})) }));
void loadStripeClient;

const VISA = { brand: 'visa', last4: '4242', expMonth: 8, expYear: 2099 };
const wallet = (extra: Partial<Wallet> = {}): Wallet => ({
  balance: 12,
  agentsRun: 31,
  status: 'active',
  publishableKey: 'pk',
  card: VISA,
  ...extra,
});
const entry = (id: string, extra: Partial<LedgerEntry> = {}): LedgerEntry => ({
  id,
  type: 'purchase',
  createdAt: '2026-12-01T08:00:00Z',
  deltaAgents: 5,
  amountCents: 19900,
  balanceAfter: 13,
  description: `Entry ${id}`,
  hasReceipt: false,
  ...extra,
});

function view(bridge: FakeBridge) {
  const onOpenProject = vi.fn();
  render(
    <>
      <BillingView onOpenProject={onOpenProject} />
      <Toaster />
    </>,
  );
  return { bridge, onOpenProject };
}
const ledgerCalls = (bridge: FakeBridge) => bridge.calls.filter((c) => c.cmd === 'billing_ledger').map((c) => c.args);
const rows = () => within(screen.getByRole('table', { name: 'Billing activity' })).getAllByRole('row').slice(1);

describe('BillingView panels', () => {
  it.each([
    [0, 'agents left', "You're out of agents — add more to keep running."],
    [1, 'agent left', 'Running low.'],
    [2, 'agents left', 'Running low.'],
    [3, 'agents left', 'Running low.'],
    [4, 'agents left', null],
    [1234, 'agents left', null],
  ])('balance %s: %s, %s', async (balance, unit, line) => {
    view(installFakeBridge().on('billing_wallet', wallet({ balance })).on('billing_ledger', { entries: [], nextCursor: null }));
    expect(await screen.findByText(unit)).toBeTruthy();
    expect(screen.getByText(String(balance))).toBeTruthy(); // no digit grouping
    for (const text of ["You're out of agents — add more to keep running.", 'Running low.'])
      expect(Boolean(screen.queryByText(text))).toBe(text === line);
  });

  it.each([
    [0, '0', '—'],
    [1234, '1,234', '~6,170 hrs'],
  ])('agentsRun %s shows %s and %s', async (agentsRun, run, saved) => {
    view(installFakeBridge().on('billing_wallet', wallet({ agentsRun })).on('billing_ledger', { entries: [], nextCursor: null }));
    expect(await screen.findByText(run)).toBeTruthy();
    expect(screen.getByText(saved)).toBeTruthy();
    expect(screen.getByText('Estimated at 5 hours of manual work per agent.')).toBeTruthy();
  });

  it('leaves out the usage figures without agentsRun', async () => {
    view(installFakeBridge().on('billing_wallet', wallet({ agentsRun: undefined })).on('billing_ledger', { entries: [], nextCursor: null }));
    await screen.findByText('agents left');
    expect(screen.queryByText('Agents run')).toBeNull();
  });

  it.each([
    [{ ...VISA, expMonth: 3, expYear: 2025 }, 'Visa •••• 4242', 'Expired 03/25'],
    [{ ...VISA, last4: null }, 'Visa •••• ····', 'Expires 08/99'],
    [{ brand: 'amex', last4: '0005' }, 'American Express •••• 0005', 'No expiry on file'],
  ])('card %o', async (card, line, expiry) => {
    view(installFakeBridge().on('billing_wallet', wallet({ card })).on('billing_ledger', { entries: [], nextCursor: null }));
    expect(await screen.findByText(line)).toBeTruthy();
    expect(screen.getByText(expiry)).toBeTruthy();
  });

  it.each([
    ['a failed read', () => Promise.reject('request failed: offline')],
    ['a null wallet', () => null],
  ])('says billing is not available after %s and asks for no ledger', async (_, answer) => {
    const bridge = installFakeBridge().on('billing_wallet', answer).on('billing_ledger', { entries: [], nextCursor: null });
    view(bridge);
    expect(await screen.findByText(/Billing isn't available for this account yet/)).toBeTruthy();
    await act(async () => undefined);
    expect(ledgerCalls(bridge).length).toBeLessThanOrEqual(1); // only the one asked while loading
  });
});

describe('BillingView ledger', () => {
  it('draws each kind of row', async () => {
    const entries = [
      entry('u1', {
        type: 'usage', deltaAgents: -1, amountCents: 4900, item: 'Fjord Freight', report: { name: 'Peer set' },
        project: { uuid: 'p1', name: 'Northwind' },
      }),
      entry('r1', { type: 'refund', deltaAgents: 1, amountCents: null, report: { name: 'Profile' } }),
      entry('p1', { amountCents: null, hasReceipt: false }),
      entry('g1', { type: 'grant', deltaAgents: 0, amountCents: null }),
      entry('x1', { type: 'mystery', deltaAgents: -12 }),
    ];
    const { onOpenProject } = view(installFakeBridge().on('billing_wallet', wallet()).on('billing_ledger', { entries, nextCursor: null }));
    await screen.findByText('Fjord Freight');
    const [usage, refund, purchase, grant, odd] = rows();
    expect(within(usage).getByText('Comparable in Peer set')).toBeTruthy();
    expect(within(usage).getByText('Usage')).toBeTruthy();
    expect(within(usage).getByText('−1')).toBeTruthy(); // a true minus sign
    expect(within(usage).getAllByText('—')).toHaveLength(1); // a usage entry shows no amount
    fireEvent.click(within(usage).getByTitle('Open Northwind'));
    fireEvent.click(within(usage).getByRole('button', { name: 'View' }));
    expect(onOpenProject.mock.calls).toEqual([['p1'], ['p1']]);

    expect(within(refund).getByText('Profile')).toBeTruthy();
    expect(within(refund).getByText("Returned — the run didn't complete")).toBeTruthy();
    expect(within(refund).getByText('Refund')).toBeTruthy();
    expect(within(refund).getByText('+1')).toBeTruthy();
    expect(within(refund).getByTitle('The project this ran in was removed').textContent).toBe('Removed');

    expect(within(purchase).getByText('—')).toBeTruthy(); // no amount
    expect(within(purchase).queryByRole('button')).toBeNull();
    expect(within(grant).getByText('Included')).toBeTruthy();
    expect(within(odd).getByText('$199.00')).toBeTruthy();
    expect(within(odd).getByText('−12')).toBeTruthy();
  });

  it('pages with the cursor, switches filters through the placeholders, and drops answers for the old filter', async () => {
    const pending: Record<string, Deferred> = {};
    const bridge = installFakeBridge()
      .on('billing_wallet', wallet())
      .on('billing_ledger', ({ filter, cursor }: Record<string, unknown>) => {
        if (filter === 'all' && cursor === null) return { entries: [entry('a1'), entry('a2')], nextCursor: 'a2' };
        if (filter === 'all') return (pending.more = deferred()).promise;
        return (pending[String(filter)] = deferred()).promise;
      });
    view(bridge);
    await screen.findByText('Entry a2');
    fireEvent.click(screen.getByRole('button', { name: 'Load more' }));
    fireEvent.click(screen.getByRole('button', { name: 'Load more' })); // refused while one runs
    await act(async () => pending.more.resolve({ entries: [entry('a3')], nextCursor: null }));
    expect(rows().map((r) => r.textContent)).toEqual([
      expect.stringContaining('Entry a1'),
      expect.stringContaining('Entry a2'),
      expect.stringContaining('Entry a3'),
    ]);
    expect(screen.queryByRole('button', { name: 'Load more' })).toBeNull();
    expect(ledgerCalls(bridge).filter((a) => a.cursor === 'a2')).toEqual([{ filter: 'all', limit: 25, cursor: 'a2' }]);

    fireEvent.mouseDown(screen.getByRole('tab', { name: 'Usage' }));
    expect(document.querySelectorAll('[data-slot=ledger-placeholder]')).toHaveLength(4);
    fireEvent.mouseDown(screen.getByRole('tab', { name: 'Purchases' }));
    await act(async () => pending.purchases.resolve({ entries: [entry('p9')], nextCursor: null }));
    await act(async () => pending.usage.resolve({ entries: [entry('u9')], nextCursor: null }));
    expect(screen.getByText('Entry p9')).toBeTruthy();
    expect(screen.queryByText('Entry u9')).toBeNull();
  });

  it.each([
    ['all', 'Nothing here yet. Runs and purchases will show up as they happen.'],
    ['usage', 'No agents have run yet. Each run you start will show up here, linked back to its project.'],
    ['purchases', 'No purchases yet. When you add agents, each purchase and its receipt will show up here.'],
  ])('shows the empty text of %s', async (filter, text) => {
    view(installFakeBridge().on('billing_wallet', wallet()).on('billing_ledger', { entries: [], nextCursor: null }));
    await screen.findByText('Nothing here yet. Runs and purchases will show up as they happen.');
    fireEvent.mouseDown(screen.getByRole('tab', { name: filter[0].toUpperCase() + filter.slice(1) }));
    expect(await screen.findByText(text)).toBeTruthy();
  });

  it('shows a failed first page in place of the table, and keeps shown rows when a reload fails', async () => {
    let answer: () => unknown = () => Promise.reject('request failed: ledger');
    let balance = 12;
    const bridge = installFakeBridge()
      .on('billing_wallet', () => wallet({ balance }))
      .on('billing_ledger', () => answer());
    view(bridge);
    expect(await screen.findByText("Couldn't load your activity: request failed: ledger")).toBeTruthy();
    answer = () => ({ entries: [entry('a1')], nextCursor: null });
    balance = 17; // a purchase: the balance changes and the first page is asked again
    act(() => dispatchWalletChanged());
    expect(await screen.findByText('Entry a1')).toBeTruthy();
    answer = () => Promise.reject('request failed: again');
    balance = 16;
    act(() => dispatchWalletChanged());
    await waitFor(() => expect(ledgerCalls(bridge).length).toBeGreaterThanOrEqual(4));
    await act(async () => undefined);
    expect(screen.getByText('Entry a1')).toBeTruthy();
    expect(screen.queryByText(/request failed: again/)).toBeNull();
  });

  it('opens a receipt in the browser, and toasts a failure', async () => {
    let url: unknown = 'https://receipts.example/le-1';
    const bridge = installFakeBridge()
      .on('billing_wallet', wallet())
      .on('billing_ledger', { entries: [entry('le-1', { hasReceipt: true })], nextCursor: null })
      .on('billing_receipt', () => ({ url }))
      .on('open_external', null);
    view(bridge);
    fireEvent.click(await screen.findByRole('button', { name: 'Receipt' }));
    await waitFor(() => expect(bridge.calls.find((c) => c.cmd === 'open_external')?.args).toEqual({ url: 'https://receipts.example/le-1' }));
    expect(bridge.calls.find((c) => c.cmd === 'billing_receipt')?.args).toEqual({ entryId: 'le-1' });
    const receipt = await findEnabledButton('Receipt');
    url = undefined;
    fireEvent.click(receipt);
    expect(await screen.findByText("Couldn't open the receipt: the service sent no receipt link")).toBeTruthy();
  });

  it('removes the card after confirmation; a failure keeps the confirmation open', async () => {
    let card: typeof VISA | null = VISA;
    let removal: () => unknown = () => Promise.reject('request failed: busy');
    const bridge = installFakeBridge()
      .on('billing_wallet', () => wallet({ card }))
      .on('billing_ledger', { entries: [], nextCursor: null })
      .on('billing_card_remove', () => removal());
    view(bridge);
    fireEvent.click(await screen.findByRole('button', { name: 'Remove' }));
    const confirm = await screen.findByRole('alertdialog');
    expect(within(confirm).getByText(/^Visa •••• 4242 will be removed from your account\./)).toBeTruthy();
    fireEvent.click(within(confirm).getByRole('button', { name: 'Remove' }));
    expect(await screen.findByText("Couldn't remove the payment method: request failed: busy")).toBeTruthy();
    expect(screen.getByRole('alertdialog')).toBeTruthy();

    removal = () => {
      card = null;
      return null;
    };
    fireEvent.click(within(screen.getByRole('alertdialog')).getByRole('button', { name: 'Remove' }));
    expect(await screen.findByText('Payment method removed')).toBeTruthy();
    expect(await screen.findByText('No payment method on file')).toBeTruthy();
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });
});
