// Billing: the view with its ledger and receipts, the purchase dialog, card set-up and the overage
// checkout, against the test build of the page (dist-provider-stub/) and a stub payment provider
// served from a second loopback origin.
import { expectAccessible } from './axe.mjs';
import assert from 'node:assert/strict';
import { calls, EMPTY_WORKSPACE_ANSWERS, openPage, pageRoot, results, setAnswer, SIGNED_IN, SIGNED_IN_ANSWERS, test } from './harness.mjs';
import { DECLINED_CARD, startProviderStub } from './providerStub/server.mjs';
import { PROVIDER_SCRIPT_PATH } from './providerStub/testPage.mjs';
import { serveStatic } from './server.mjs';

const GOOD_CARD = '4242424242424242';
const VISA = { brand: 'visa', last4: '4242', expMonth: 8, expYear: 2031 };
const wallet = (balance, card = VISA) => ({ balance, agentsRun: 31, status: 'active', publishableKey: 'pk_test_stub', card });
const PLANS = {
  plans: [
    { key: 'research', kind: 'bundle', name: 'Research', priceCents: 19900, includedAgents: 5 },
    { key: 'analyst', kind: 'bundle', name: 'Analyst', priceCents: 49900, includedAgents: 15 },
    { key: 'professional', kind: 'bundle', name: 'Professional', priceCents: 129900, includedAgents: 45 },
    { key: 'payg', kind: 'payg', name: 'Pay as you go', priceCents: 4900 },
  ],
};
const ledgerEntry = (i) => ({
  id: `le-${i}`,
  type: i % 3 === 0 ? 'purchase' : 'usage',
  createdAt: new Date(Date.UTC(2026, 11, 14, 16, 20) - i * 86400000).toISOString(),
  deltaAgents: i % 3 === 0 ? 5 : -1,
  amountCents: i % 3 === 0 ? 19900 : null,
  balanceAfter: 12 + i,
  description: i % 3 === 0 ? 'Researcher Bundle' : 'Company profile',
  item: i % 3 === 1 ? 'Fjord Freight ASA — a comparable with a long name that has to be cut to fit' : undefined,
  report: i % 3 === 0 ? undefined : { name: 'Peer comparison' },
  project: i % 3 === 0 ? undefined : i % 5 === 0 ? undefined : { uuid: 'p1', name: 'Acme Corporation' },
  hasReceipt: i % 3 === 0,
});
const FIRST_PAGE = { entries: Array.from({ length: 25 }, (_, i) => ledgerEntry(i)), nextCursor: 'le-24' };
const SECOND_PAGE = { entries: [ledgerEntry(25), ledgerEntry(26)], nextCursor: null };

const answers = (extra = {}) => ({
  ...SIGNED_IN_ANSWERS,
  ...EMPTY_WORKSPACE_ANSWERS,
  auth_status: { value: SIGNED_IN },
  billing_wallet: { value: wallet(12) },
  billing_plans: { value: PLANS },
  billing_ledger: { value: FIRST_PAGE },
  billing_agents_quote: { value: { unitPriceCents: 4900, totalCents: 24500 } },
  billing_receipt: { value: { url: 'https://receipts.example/le-0' } },
  open_external: { value: null },
  billing_purchase_intent: { value: { clientSecret: 'pi_bundle_secret_1' } },
  billing_agents_purchase_intent: { value: { clientSecret: 'pi_agents_secret_1' } },
  billing_wallet_setup_intent: { value: { clientSecret: 'seti_secret_1' } },
  billing_pay_saved_card: { value: { status: 'succeeded' } },
  ...extra,
});

/** The test build and the stub provider, each on its own loopback origin (or no provider at all). */
async function withProvider(fn, { providerReachable = true } = {}) {
  const provider = await startProviderStub();
  const script = providerReachable ? `${provider.origin}/stripe.js` : `${provider.origin}/missing.js`;
  const site = await serveStatic(`${pageRoot}dist-provider-stub`, { redirects: { [PROVIDER_SCRIPT_PATH]: script } });
  try {
    await fn({ url: site.url, provider });
  } finally {
    await site.close();
    await provider.close();
  }
}

async function openBilling(browser, url, options) {
  const opened = await openPage(browser, url, options);
  const { page } = opened;
  await page.getByRole('button', { name: /Ada Lovelace/ }).click();
  await page.getByRole('menuitem', { name: /Billing\s*12 agents/ }).click();
  await page.getByRole('heading', { name: 'Billing', level: 1 }).waitFor();
  return opened;
}

const providerLog = (page) => page.evaluate(() => window.__providerStub.log);
const cardFrame = (page) => page.frameLocator('iframe[title="Secure payment input frame"]');
async function typeCard(page, number) {
  const frame = cardFrame(page);
  await frame.getByLabel('Card number').fill(number);
  await frame.getByLabel('Expiry').fill('12 / 30');
  await frame.getByLabel('CVC').fill('123');
}
const noCardDetailsReachedTheBridge = async (page) => {
  const sent = JSON.stringify(await calls(page));
  assert.ok(!sent.includes(GOOD_CARD) && !sent.includes(DECLINED_CARD), 'card numbers stay in the provider frame');
};

test('billing view: wallet, ledger paging and receipts (light and dark screenshots)', async ({ browser }) => {
  await withProvider(async ({ url }) => {
    for (const colorScheme of ['light', 'dark']) {
      const { page, context, errors } = await openBilling(browser, url, { answers: answers(), colorScheme });
      const table = page.getByRole('table', { name: 'Billing activity' });
      await table.getByText('Fjord Freight ASA', { exact: false }).first().waitFor();
      assert.equal(await table.getByRole('row').count(), 26);
      await page.locator('[data-slot=agents-panel]').getByText('12', { exact: true }).waitFor();
      await page.getByText('Visa •••• 4242').waitFor();
      await page.screenshot({ path: `${results}/billing-view-${colorScheme}.png` });
      if (colorScheme === 'light') await expectAccessible(page, 'billing');
      if (colorScheme === 'light') {
        await page.locator('[data-slot=payment-panel], main').getByRole('button', { name: 'Remove', exact: true }).first().click();
        await page.getByRole('alertdialog', { name: 'Remove this payment method?' }).waitFor();
        await expectAccessible(page, 'card removal confirmation');
        await page.keyboard.press('Escape');
        await page.getByRole('alertdialog').waitFor({ state: 'detached' });
      }

      if (colorScheme === 'light') {
        await setAnswer(page, 'billing_ledger', { value: SECOND_PAGE, delayMs: 150 });
        await page.getByRole('button', { name: 'Load more' }).click();
        await table.getByRole('row').nth(27).waitFor();
        assert.equal(await page.getByRole('button', { name: 'Load more' }).count(), 0);
        const ledgerCalls = (await calls(page)).filter((c) => c.cmd === 'billing_ledger').map((c) => c.args);
        assert.deepEqual(ledgerCalls.at(-1), { filter: 'all', limit: 25, cursor: 'le-24' });

        await table.getByRole('button', { name: 'Receipt' }).first().click();
        await page.waitForFunction(() => window.__fakeBridge.calls.some((c) => c.cmd === 'open_external'));
        const opened = (await calls(page)).find((c) => c.cmd === 'open_external');
        assert.deepEqual(opened.args, { url: 'https://receipts.example/le-0' });
        assert.deepEqual((await calls(page)).find((c) => c.cmd === 'billing_receipt').args, { entryId: 'le-0' });

        await table.getByRole('button', { name: 'View' }).first().click();
        await page.getByRole('navigation', { name: 'Breadcrumb' }).getByText('Acme Corporation').waitFor();
      }
      assert.deepEqual(errors, []);
      await context.close();
    }
  });
});

test('billing: purchase with a new card through the stub provider (dialog screenshots)', async ({ browser }) => {
  await withProvider(async ({ url, provider }) => {
    for (const colorScheme of ['light', 'dark']) {
      const { page, context, errors } = await openBilling(browser, url, { answers: answers(), colorScheme });
      await page.getByRole('button', { name: 'Add agents' }).click();
      const dialog = page.getByRole('dialog');
      await dialog.getByRole('button', { name: 'Buy $245.00' }).waitFor();
      await dialog.getByText('Save 32%').waitFor();
      await page.screenshot({ path: `${results}/billing-purchase-${colorScheme}.png` });
      if (colorScheme === 'light') await expectAccessible(page, 'purchase dialog');
      if (colorScheme === 'dark') {
        assert.deepEqual(errors, []);
        await context.close();
        continue;
      }

      await dialog.getByText('Analyst Bundle').click();
      await dialog.getByRole('heading', { name: 'Review your order' }).waitFor();
      await dialog.getByRole('button', { name: 'Use a different payment method' }).click();
      await cardFrame(page).getByLabel('Card number').waitFor();
      await dialog.getByText('Paying this way replaces Visa •••• 4242 as your card on file.').waitFor();
      await page.screenshot({ path: `${results}/billing-pay-new-card-light.png` });
      await expectAccessible(page, 'purchase dialog with the card form');

      await typeCard(page, DECLINED_CARD);
      await dialog.getByRole('button', { name: 'Pay $499.00' }).click();
      await dialog.getByText('Your card was declined.').waitFor();

      await typeCard(page, GOOD_CARD);
      await setAnswer(page, 'billing_wallet', { value: wallet(27) });
      await dialog.getByRole('button', { name: 'Pay $499.00' }).click();
      await dialog.waitFor({ state: 'detached' });
      await page.locator('[data-slot=agents-panel]').getByText('27', { exact: true }).waitFor();

      const log = await providerLog(page);
      assert.deepEqual(log.find((e) => e.op === 'elements').args, { clientSecret: 'pi_bundle_secret_1' });
      assert.deepEqual(log.find((e) => e.op === 'create').args, ['payment', null]);
      assert.deepEqual(log.filter((e) => e.op === 'confirmPayment').map((e) => e.args), [
        { elements: '[elements]', redirect: 'if_required' },
        { elements: '[elements]', redirect: 'if_required' },
      ]);
      assert.deepEqual(provider.confirmations.map((c) => [c.clientSecret, c.last4, c.ok]), [
        ['pi_bundle_secret_1', '0002', false],
        ['pi_bundle_secret_1', '4242', true],
      ]);
      const sent = await calls(page);
      assert.deepEqual(sent.find((c) => c.cmd === 'billing_purchase_intent').args, { planKey: 'analyst' });
      assert.equal(sent.filter((c) => c.cmd === 'billing_pay_saved_card').length, 0);
      await noCardDetailsReachedTheBridge(page);
      assert.deepEqual(errors, []);
      await context.close();
    }
  });
});

test('billing: purchase with the saved card, with a card verification', async ({ browser }) => {
  await withProvider(async ({ url }) => {
    const { page, context, errors } = await openBilling(browser, url, {
      answers: answers({ billing_pay_saved_card: { value: { status: 'requires_action', clientSecret: 'pi_verify_secret' }, delayMs: 200 } }),
    });
    await page.getByRole('button', { name: 'Add agents' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('button', { name: 'More agents' }).click();
    await dialog.getByRole('button', { name: 'Buy $245.00' }).waitFor(); // the quote fixture answers every quantity alike
    await dialog.getByRole('button', { name: 'Buy $245.00' }).click();
    await dialog.getByText('6 agents').waitFor();
    await setAnswer(page, 'billing_wallet', { value: wallet(18) });
    const pay = dialog.getByRole('button', { name: 'Pay $245.00' });
    await pay.dblclick();
    await dialog.waitFor({ state: 'detached' });
    await page.locator('[data-slot=agents-panel]').getByText('18', { exact: true }).waitFor();

    const paid = (await calls(page)).filter((c) => c.cmd === 'billing_pay_saved_card');
    assert.equal(paid.length, 1, 'a double press pays once');
    assert.equal(paid[0].args.kind, 'agents');
    assert.equal(paid[0].args.quantity, 6);
    assert.equal(paid[0].args.planKey, null);
    assert.match(paid[0].args.requestId, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    const log = await providerLog(page);
    assert.deepEqual(log.filter((e) => e.op === 'handleNextAction').map((e) => e.args), [{ clientSecret: 'pi_verify_secret' }]);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

test('billing: card set-up replaces the card on file', async ({ browser }) => {
  await withProvider(async ({ url, provider }) => {
    const { page, context, errors } = await openBilling(browser, url, { answers: answers() });
    await page.getByRole('button', { name: 'Update' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('heading', { name: 'Update payment method' }).waitFor();
    await expectAccessible(page, 'card dialog');
    await typeCard(page, '5555555555554444');
    await setAnswer(page, 'billing_wallet', { value: wallet(12, { brand: 'mastercard', last4: '4444', expMonth: 12, expYear: 2030 }) });
    await dialog.getByRole('button', { name: 'Save card' }).click();
    await dialog.waitFor({ state: 'detached' });
    await page.getByText('Mastercard •••• 4444').waitFor();
    await page.getByText('Expires 12/30').waitFor();

    const log = await providerLog(page);
    assert.deepEqual(log.find((e) => e.op === 'elements').args, { clientSecret: 'seti_secret_1' });
    assert.deepEqual(log.filter((e) => e.op === 'confirmSetup').map((e) => e.args), [{ elements: '[elements]', redirect: 'if_required' }]);
    assert.deepEqual(provider.confirmations.map((c) => [c.kind, c.last4]), [['setup', '4444']]);
    await noCardDetailsReachedTheBridge(page);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

test('billing: overage checkout opens with the sidebar collapsed and pays through a verification form', async ({ browser }) => {
  await withProvider(async ({ url, provider }) => {
    const { page, context, errors } = await openPage(browser, url, {
      answers: answers({
        billing_overage_preview: { value: { previewId: 'ov-1', unitPriceCents: 4900, totalCents: 14700 } },
        billing_overage_confirm: { value: { status: 'requires_action', clientSecret: 'pi_overage_secret' } },
      }),
    });
    await page.getByRole('navigation', { name: 'Primary' }).waitFor();
    await page.getByRole('button', { name: 'Collapse sidebar' }).click();
    await page.getByRole('button', { name: 'Expand sidebar' }).waitFor();
    await page.waitForFunction(() => window.__fakeBridge.calls.filter((c) => c.cmd === 'billing_wallet').length >= 2);

    await page.evaluate(() => window.dispatchEvent(new CustomEvent('billing:overage-needed', { detail: 3 })));
    const dialog = page.getByRole('dialog');
    await dialog.getByText('This needs 3 more agents than your wallet has left.').waitFor();
    await dialog.getByText('Buy 3 agents').click();
    await dialog.getByText('Charged to your Visa •••• 4242.').waitFor();
    await page.screenshot({ path: `${results}/billing-overage-review-light.png` });
    await dialog.getByRole('button', { name: 'Pay $147.00' }).click();
    await cardFrame(page).getByLabel('Card number').waitFor();
    await dialog.getByRole('heading', { name: 'Review your order' }).waitFor();
    await typeCard(page, GOOD_CARD);
    await setAnswer(page, 'billing_wallet', { value: wallet(15) });
    await dialog.getByRole('button', { name: 'Pay $147.00' }).click();
    await dialog.waitFor({ state: 'detached' });

    await page.waitForFunction(() => window.__fakeBridge.calls.filter((c) => c.cmd === 'billing_wallet').length >= 3);
    const sent = await calls(page);
    assert.deepEqual(sent.find((c) => c.cmd === 'billing_overage_preview').args, { agentsNeeded: 3 });
    assert.deepEqual(sent.find((c) => c.cmd === 'billing_overage_confirm').args, { previewId: 'ov-1' });
    assert.ok(!sent.some((c) => c.cmd.startsWith('project_run')), 'the run is not started again');
    assert.deepEqual(provider.confirmations.map((c) => [c.clientSecret, c.ok]), [['pi_overage_secret', true]]);
    await page.getByRole('button', { name: 'Expand sidebar' }).click();
    await page.getByRole('button', { name: /Ada Lovelace/ }).click();
    await page.getByRole('menuitem', { name: /Billing\s*15 agents/ }).waitFor();
    assert.deepEqual(errors, []);
    await context.close();
  });
});

test('billing: without the provider the card form says so, and the saved card still pays', async ({ browser }) => {
  await withProvider(
    async ({ url }) => {
      const { page, context } = await openBilling(browser, url, { answers: answers() });
      await page.getByRole('button', { name: 'Add agents' }).click();
      const dialog = page.getByRole('dialog');
      await dialog.getByText('Researcher Bundle').click();
      await dialog.getByRole('button', { name: 'Use a different payment method' }).click();
      await dialog.getByText(/Paying with a new card needs Stripe's card form, which couldn't be loaded/).waitFor();
      assert.ok(await dialog.getByRole('button', { name: 'Pay $199.00' }).isDisabled());
      await page.screenshot({ path: `${results}/billing-no-provider-light.png` });

      await dialog.getByRole('button', { name: 'Back' }).click();
      await setAnswer(page, 'billing_wallet', { value: wallet(17) });
      await dialog.getByRole('button', { name: 'Pay $199.00' }).click();
      await dialog.waitFor({ state: 'detached' });
      await page.locator('[data-slot=agents-panel]').getByText('17', { exact: true }).waitFor();
      await context.close();
    },
    { providerReachable: false },
  );
});
