// Browser tests: the built page (dist/) in headless Chromium with a fake bridge.
// Run `npm run build` first (npm run test:browser does). Screenshots go to test-results/.
import assert from 'node:assert/strict';
import { mkdir, readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { installFakeBridge } from './fakeBridge.mjs';
import { serveStatic } from './server.mjs';

const pageRoot = fileURLToPath(new URL('../..', import.meta.url));
const dist = `${pageRoot}dist`;
const results = `${pageRoot}test-results`;
const CHROMIUM = process.env.CHROMIUM ?? '/usr/bin/chromium';
const CHROMIUM_FLAGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

const SIGNED_OUT = { signedIn: false, expiresAt: null };
const SIGNED_IN = { signedIn: true, expiresAt: 2000000000 };
const SIGNED_IN_ANSWERS = {
  projects_list: {
    value: {
      items: [
        { uuid: 'p1', name: 'Acme Corporation', primaryEntity: { listing: { ticker: 'ACME' } } },
        { uuid: 'p2', name: 'Globex Holdings' },
      ],
    },
  },
  briefs_list: {
    value: {
      items: [
        { category: 'tech', categoryLabel: 'Technology' },
        { category: 'energy', categoryLabel: 'Energy' },
      ],
    },
  },
  user_profile: { value: { name: 'Ada Lovelace', email: 'ada@example.com', avatarUrl: null } },
  start_sign_in: { value: null },
  sign_out: { value: null },
  whoami: { value: { scopeKind: 'user', orgUuid: null, workspaceUuid: 'ws-1', canRead: true, canWrite: true } },
};

const tests = [];
const test = (name, fn) => tests.push({ name, fn });

async function openPage(browser, url, { answers, storage = {}, colorScheme = 'light' }) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, colorScheme, reducedMotion: 'reduce' });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.addInitScript((entries) => {
    for (const [key, value] of entries) window.localStorage.setItem(key, value);
  }, Object.entries(storage));
  await page.addInitScript(installFakeBridge, answers);
  await page.goto(url);
  return { page, context, errors };
}

const calls = (page) => page.evaluate(() => window.__fakeBridge.calls);
const emit = (page, event, payload) =>
  page.evaluate(([e, p]) => window.__fakeBridge.emit(e, p), [event, payload]);
const theme = (page) => page.evaluate(() => document.documentElement.getAttribute('data-theme'));
const background = (page) => page.evaluate(() => getComputedStyle(document.body).backgroundColor);

test('the built document has only the theme script inline, and the fixed asset names', async () => {
  const html = await readFile(`${dist}/index.html`, 'utf8');
  const inline = html.match(/<script>[\s\S]*?<\/script>/g) ?? [];
  assert.equal(inline.length, 1);
  assert.match(inline[0], /tavlo\.theme/);
  assert.match(html, /<script type="module" crossorigin src="\/assets\/index-[\w-]+\.js"><\/script>/);
  assert.match(html, /<link rel="stylesheet" crossorigin href="\/assets\/index-[\w-]+\.css">/);
  assert.doesNotMatch(html, /modulepreload/);
  assert.ok(html.indexOf('tavlo.theme') < html.indexOf('/assets/index-'), 'theme script runs before the module');
});

test('sign-in screen: start, wait, decline', async ({ browser, url }) => {
  const { page, context, errors } = await openPage(browser, url, {
    answers: { ...SIGNED_IN_ANSWERS, auth_status: { value: SIGNED_OUT } },
  });
  await page.getByRole('heading', { name: 'Sign in to Tavlo' }).waitFor();
  assert.equal(await theme(page), 'light');
  await page.screenshot({ path: `${results}/sign-in-light.png` });

  await page.getByRole('button', { name: 'Sign in with browser' }).click();
  await page.getByRole('heading', { name: 'Waiting for your browser…' }).waitFor();
  assert.ok((await calls(page)).some((c) => c.cmd === 'start_sign_in'));

  await emit(page, 'auth:error', 'Sign-in was declined in the browser.');
  await page.getByText('Sign-in was declined in the browser.').waitFor();
  await page.getByRole('heading', { name: 'Sign in to Tavlo' }).waitFor();
  assert.deepEqual(errors, []);
  await context.close();
});

test('signed-in frame: rail, menu, theme switch, settings (light and dark screenshots)', async ({ browser, url }) => {
  const { page, context, errors } = await openPage(browser, url, {
    answers: { ...SIGNED_IN_ANSWERS, auth_status: { value: SIGNED_OUT } },
  });
  await page.getByRole('heading', { name: 'Sign in to Tavlo' }).waitFor();
  await emit(page, 'auth:changed', SIGNED_IN);

  const rail = page.getByRole('navigation', { name: 'Primary' });
  await rail.getByRole('button', { name: /Acme Corporation/ }).first().waitFor();
  await rail.getByRole('button', { name: 'Technology' }).waitFor();
  const logo = page.getByAltText('Tavlo');
  assert.ok(await logo.evaluate((img) => img.complete && img.naturalWidth === 420), 'wordmark image loads');

  await rail.getByRole('button', { name: /Acme Corporation/ }).first().click();
  await page.getByRole('navigation', { name: 'Breadcrumb' }).getByText('Acme Corporation').waitFor();

  await page.getByRole('button', { name: /Ada Lovelace/ }).click();
  await page.getByRole('menu', { name: 'Account' }).waitFor();
  await page.screenshot({ path: `${results}/frame-light.png` });

  await page.getByRole('menuitemradio', { name: 'Dark' }).click();
  assert.equal(await theme(page), 'dark');
  assert.equal(await background(page), 'rgb(15, 20, 22)');
  await page.getByRole('menu', { name: 'Account' }).waitFor(); // stays open
  await page.screenshot({ path: `${results}/frame-dark.png` });
  await page.keyboard.press('Escape');
  await page.getByRole('menu', { name: 'Account' }).waitFor({ state: 'detached' });

  await page.getByRole('button', { name: /Ada Lovelace/ }).click();
  await page.getByRole('menuitem', { name: 'Settings' }).click();
  await page.getByRole('button', { name: 'Check session (whoami)' }).click();
  await page.getByText('read + write').waitFor();
  await page.screenshot({ path: `${results}/settings-dark.png` });

  await page.getByRole('button', { name: /Ada Lovelace/ }).click();
  await page.getByRole('menuitemradio', { name: 'Light' }).click();
  assert.equal(await theme(page), 'light');
  assert.equal(await background(page), 'rgb(247, 248, 245)');
  await page.keyboard.press('Escape');
  await page.screenshot({ path: `${results}/settings-light.png` });

  await page.getByRole('button', { name: 'Collapse sidebar' }).click();
  await page.getByRole('button', { name: 'Expand sidebar' }).waitFor();
  assert.equal(await page.getByRole('navigation', { name: 'Primary' }).count(), 0);

  const sent = await calls(page);
  assert.deepEqual(sent.find((c) => c.cmd === 'projects_list').args, { limit: 100 });
  assert.deepEqual(sent.find((c) => c.cmd === 'briefs_list').args, { limit: 50 });
  assert.deepEqual(errors, []);
  await context.close();
});

test('the theme script paints the stored or system theme before the module runs', async ({ browser, url }) => {
  const cases = [
    { storage: { 'tavlo.theme': 'dark' }, colorScheme: 'light', expected: 'dark' },
    { storage: {}, colorScheme: 'dark', expected: 'dark' },
    { storage: { 'tavlo.theme': 'Dark' }, colorScheme: 'light', expected: 'light' },
    { storage: { 'tavlo.theme': 'light' }, colorScheme: 'dark', expected: 'light' },
  ];
  for (const { storage, colorScheme, expected } of cases) {
    const { page, context } = await openPage(browser, url, {
      answers: { auth_status: { pending: true } },
      storage,
      colorScheme,
    });
    await page.getByText('Checking session…').waitFor();
    assert.equal(await theme(page), expected, JSON.stringify({ storage, colorScheme }));
    if (expected === 'dark') {
      assert.equal(await background(page), 'rgb(15, 20, 22)');
      await page.screenshot({ path: `${results}/checking-dark.png` });
    }
    await context.close();
  }
});

test('a failed project load shows its text in the rail', async ({ browser, url }) => {
  const { page, context } = await openPage(browser, url, {
    answers: {
      ...SIGNED_IN_ANSWERS,
      auth_status: { value: SIGNED_IN },
      projects_list: { error: 'request failed: connection refused' },
    },
  });
  await page.getByText('request failed: connection refused').waitFor();
  assert.equal(await page.getByText('No Projects').count(), 0);
  await context.close();
});

test('style sheet: legacy buttons, kit buttons, wide Markdown tables, citation chips', async ({ browser, url }) => {
  const { page, context } = await openPage(browser, url, {
    answers: { ...SIGNED_IN_ANSWERS, auth_status: { value: SIGNED_IN } },
  });
  await page.getByRole('navigation', { name: 'Primary' }).waitFor();
  const looks = await page.evaluate(() => {
    const main = document.querySelector('main.content');
    const probe = document.createElement('div');
    probe.innerHTML =
      '<button id="legacy">legacy</button><button id="kit" data-slot="button">kit</button>' +
      '<div class="md" id="md"><table><tr>' + '<td>wide&nbsp;cell&nbsp;text&nbsp;that&nbsp;keeps&nbsp;going</td>'.repeat(12) +
      '</tr></table><p><a id="cite" href="https://s.test/" data-citation="" data-open="">Filing</a></p></div>';
    main.appendChild(probe);
    const style = (id) => getComputedStyle(document.getElementById(id));
    const table = document.querySelector('#md table');
    return {
      legacyBorder: style('legacy').borderTopWidth,
      legacyRadius: style('legacy').borderTopLeftRadius,
      kitBorder: style('kit').borderTopWidth,
      tableScrolls: table.scrollWidth > table.clientWidth && table.clientWidth <= main.clientWidth,
      pageScrolls: document.documentElement.scrollWidth > document.documentElement.clientWidth,
      citeBackground: style('cite').backgroundColor,
    };
  });
  assert.equal(looks.legacyBorder, '1px');
  assert.equal(looks.legacyRadius, '6px');
  assert.equal(looks.kitBorder, '0px');
  assert.equal(looks.tableScrolls, true);
  assert.equal(looks.pageScrolls, false);
  assert.notEqual(looks.citeBackground, 'rgb(255, 255, 255)'); // highlighted while its popover is open
  await context.close();
});

async function main() {
  await mkdir(results, { recursive: true });
  const server = await serveStatic(dist);
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_FLAGS });
  let failed = 0;
  try {
    for (const { name, fn } of tests) {
      try {
        await fn({ browser, url: server.url });
        console.log(`ok   ${name}`);
      } catch (e) {
        failed += 1;
        console.log(`FAIL ${name}\n     ${e?.stack ?? e}`);
      }
    }
  } finally {
    await browser.close();
    await server.close();
  }
  console.log(`${tests.length - failed}/${tests.length} browser tests passed; screenshots in test-results/`);
  process.exitCode = failed ? 1 : 0;
}

await main();
