// The update card over the signed-in frame: offered, downloading with progress, failed.
import { expectAccessible } from './axe.mjs';
import assert from 'node:assert/strict';
import { calls, emit, openPage, results, SIGNED_IN, SIGNED_IN_ANSWERS, test } from './harness.mjs';

const UPDATE = { rid: 1, version: '0.2.0', currentVersion: '0.1.13', date: null, body: 'Faster reports.' };
const answers = (extra = {}) => ({
  ...SIGNED_IN_ANSWERS,
  auth_status: { value: SIGNED_IN },
  reports_active: { value: { items: [] } },
  'plugin:updater|check': { value: UPDATE },
  'plugin:notification|is_permission_granted': { value: false },
  'plugin:resources|close': { value: null },
  'plugin:process|restart': { value: null },
  ...extra,
});

for (const colorScheme of ['light', 'dark']) {
  test(`update card: offered and downloading (${colorScheme})`, async ({ browser, url }) => {
    const { page, context, errors } = await openPage(browser, url, {
      colorScheme,
      answers: answers({ 'plugin:updater|download_and_install': { pending: true } }),
    });
    const card = page.locator('[data-slot="updater-prompt"]');
    await card.getByText('Update available').waitFor();
    await card.getByText('Tavlo 0.2.0 is ready to install.').waitFor();
    const box = await card.boundingBox();
    assert.equal(Math.round(1280 - (box.x + box.width)), 16, '1 rem from the right edge');
    assert.equal(Math.round(800 - (box.y + box.height)), 16, '1 rem from the bottom edge');
    assert.equal(Math.round(box.width), 320, '20 rem wide');
    await page.screenshot({ path: `${results}/updates-available-${colorScheme}.png` });
    if (colorScheme === 'light') await expectAccessible(page, 'update card');

    await card.getByRole('button', { name: 'Update & Restart' }).click();
    await card.getByText('Downloading update…').waitFor();
    const call = (await calls(page)).find((c) => c.cmd === 'plugin:updater|download_and_install');
    assert.deepEqual(Object.keys(call.args).sort(), ['onEvent', 'rid']);
    const id = call.args.onEvent;
    await emit(page, 'channel:message', { id, index: 0, message: { event: 'Started', data: { contentLength: 1000 } } });
    await emit(page, 'channel:message', { id, index: 1, message: { event: 'Progress', data: { chunkLength: 420 } } });
    await card.getByText('42%').waitFor();
    assert.equal(await card.getByRole('button').count(), 0, 'no way to hide or cancel while downloading');
    await page.screenshot({ path: `${results}/updates-downloading-${colorScheme}.png` });
    if (colorScheme === 'light') await expectAccessible(page, 'update card downloading');

    await emit(page, 'channel:message', { id, index: 2, message: { event: 'Finished' } });
    await card.getByText('Installing — restarting…').waitFor();
    assert.deepEqual(errors, []);
    await context.close();
  });

  test(`update card: failure with a long error (${colorScheme})`, async ({ browser, url }) => {
    const long = 'the update was refused: the signature does not match the package at https://127.0.0.1:47814/download/tavlo-0.2.0-linux-x86_64.tar.gz';
    const { page, context, errors } = await openPage(browser, url, {
      colorScheme,
      answers: answers({ 'plugin:updater|download_and_install': { error: long, delayMs: 50 } }),
    });
    const card = page.locator('[data-slot="updater-prompt"]');
    await card.getByRole('button', { name: 'Update & Restart' }).click();
    await card.getByText('Update failed').waitFor();
    await card.getByText(long).waitFor();
    const box = await card.boundingBox();
    assert.equal(Math.round(box.width), 320, 'the long error wraps inside the card');
    await page.screenshot({ path: `${results}/updates-failed-${colorScheme}.png` });
    if (colorScheme === 'light') await expectAccessible(page, 'update card failed');
    await card.getByRole('button', { name: 'Dismiss' }).click();
    await card.waitFor({ state: 'detached' });
    assert.deepEqual(errors, []);
    await context.close();
  });
}
