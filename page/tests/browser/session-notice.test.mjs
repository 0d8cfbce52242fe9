// The one-time notice of a session kept in memory (a desktop without a keyring service): it arrives
// during the sign-in, before the frame exists, and shows once the frame is there.
import assert from 'node:assert/strict';
import { emit, openPage, results, SIGNED_IN, SIGNED_IN_ANSWERS, SIGNED_OUT, test } from './harness.mjs';

const NOTICE =
  'No keyring service is running on this desktop, so you are signed in for this session only: you will have to ' +
  'sign in again the next time you open Tavlo. A keyring service (such as GNOME Keyring, KWallet or KeePassXC) ' +
  'keeps you signed in.';

test('a session-only notice during the sign-in shows once in the frame', async ({ browser, url }) => {
  const { page, context, errors } = await openPage(browser, url, {
    answers: { ...SIGNED_IN_ANSWERS, auth_status: { value: SIGNED_OUT } },
  });
  await page.getByRole('button', { name: 'Sign in with browser' }).click();
  await page.getByRole('heading', { name: 'Waiting for your browser…' }).waitFor();
  await emit(page, 'auth:notice', NOTICE);
  await emit(page, 'auth:changed', SIGNED_IN);

  await page.getByRole('navigation', { name: 'Primary' }).waitFor();
  await page.getByText(NOTICE).waitFor();
  assert.equal(await page.getByText(NOTICE).count(), 1);
  await page.screenshot({ path: `${results}/session-notice-light.png` });
  await page.evaluate(() => document.documentElement.setAttribute('data-theme', 'dark'));
  await page.screenshot({ path: `${results}/session-notice-dark.png` });
  assert.deepEqual(errors, []);
  await context.close();
});
