// The frame: the built document, sign-in screen, rail, user menu, theme and style sheet.
import assert from 'node:assert/strict';
import { readdir, readFile, stat } from 'node:fs/promises';
import { expectAccessible } from './axe.mjs';
import { installFakeBridge } from './fakeBridge.mjs';
import { background, calls, dist, emit, openPage, results, SIGNED_IN, SIGNED_IN_ANSWERS, SIGNED_OUT, test, theme } from './harness.mjs';

test('the built document has only the theme script inline, a small entry module and the fixed asset names', async () => {
  const html = await readFile(`${dist}/index.html`, 'utf8');
  const inline = html.match(/<script>[\s\S]*?<\/script>/g) ?? [];
  assert.equal(inline.length, 1);
  assert.match(inline[0], /tavlo\.theme/);
  assert.match(html, /<script type="module" crossorigin src="\/assets\/index-[\w-]+\.js"><\/script>/);
  assert.match(html, /<link rel="stylesheet" crossorigin href="\/assets\/index-[\w-]+\.css">/);
  assert.doesNotMatch(html, /modulepreload/);
  assert.ok(html.indexOf('tavlo.theme') < html.indexOf('/assets/index-'), 'theme script runs before the module');
  // The start-up path: the entry asks for the session and loads the interface as a chunk of its own.
  const entry = html.match(/src="\/(assets\/index-[\w-]+\.js)"/)[1];
  const { size } = await stat(`${dist}/${entry}`);
  assert.ok(size < 16 * 1024, `the entry module stays small (${size} bytes)`);
  // One character past ASCII makes the engine hold and parse a whole script as two bytes a character.
  for (const name of await readdir(`${dist}/assets`)) {
    if (!name.endsWith('.js')) continue;
    const text = await readFile(`${dist}/assets/${name}`, 'latin1');
    assert.doesNotMatch(text, /[^\x00-\x7f]/, `${name} is ASCII`);
  }
});

// The scripts a page asked for, by file name.
const scriptsRequested = (requests) => requests.filter((r) => r.endsWith('.js')).map((r) => r.replace(/^.*\/assets\//, ''));

test('the sign-in screen runs only the entry and the interface chunk', async ({ browser, url }) => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  await page.addInitScript(installFakeBridge, { ...SIGNED_IN_ANSWERS, auth_status: { value: SIGNED_OUT } });
  await page.goto(url);
  await page.getByRole('heading', { name: 'Sign in to Tavlo' }).waitFor();
  const scripts = scriptsRequested(requests);
  assert.deepEqual(
    scripts.map((name) => name.replace(/-[\w-]{8}\.js$/, '')).sort(),
    ['index', 'mountApp', 'rolldown-runtime'],
    `scripts before the sign-in screen: ${scripts.join(', ')}`,
  );
  await context.close();
});

test('a start after a signed-in session asks for the frame and its first loads before the status answers, and a signed-out one does not', async ({ browser, url }) => {
  const FRAME_LOADS = ['auth_status', 'briefs_list', 'projects_list', 'user_profile'];
  for (const [signedInBefore, status, expected, calls] of [
    [true, SIGNED_IN, ['Frame', 'index', 'localeData.worker', 'mountApp', 'rolldown-runtime'], FRAME_LOADS],
    // A guess the status proves wrong shows the sign-in screen all the same.
    [true, SIGNED_OUT, ['Frame', 'index', 'localeData.worker', 'mountApp', 'rolldown-runtime'], FRAME_LOADS],
    [false, SIGNED_IN, ['index', 'mountApp', 'rolldown-runtime'], ['auth_status']],
  ]) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    const requests = [];
    page.on('request', (request) => requests.push(request.url()));
    await page.addInitScript(installFakeBridge, { ...SIGNED_IN_ANSWERS, auth_status: { value: status, held: true } });
    await page.addInitScript((hint) => hint && localStorage.setItem('tavlo.signedInAtStart', '1'), signedInBefore);
    await page.goto(url);
    await page.waitForFunction(() => window.__fakeBridge.calls.some((c) => c.cmd === 'auth_status'));
    await page.waitForTimeout(300);
    const asked = [...new Set(scriptsRequested(requests).map((name) => name.replace(/-[\w-]{8}\.js$/, '')))].sort();
    assert.deepEqual(asked, expected, `before the status answered, signed in before: ${signedInBefore}`);
    const commands = await page.evaluate(() => window.__fakeBridge.calls.map((c) => c.cmd));
    assert.deepEqual([...new Set(commands)].sort(), calls, `calls before the status answered, signed in before: ${signedInBefore}`);
    await page.evaluate(() => window.__fakeBridge.release('auth_status'));
    if (status === SIGNED_IN) await page.getByRole('navigation', { name: 'Primary' }).waitFor();
    else await page.getByRole('heading', { name: 'Sign in to Tavlo' }).waitFor();
    // Each start asks for the frame once it knows or guesses a signed-in user, the first one twice (the
    // guess, then the status): the locale worker starts once a page all the same.
    const workers = scriptsRequested(requests).filter((name) => name.startsWith('localeData.worker')).length;
    assert.equal(workers, 1, `locale workers started, signed in before: ${signedInBefore}`);
    assert.equal(await page.evaluate(() => localStorage.getItem('tavlo.signedInAtStart')), status === SIGNED_IN ? '1' : null);
    await context.close();
  }
});

test('a signed-in start asks for the frame as one chunk that holds its first view and its imports', async ({ browser, url }) => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  // The frame's chunk is held back: whatever is asked for meanwhile was not found by running it.
  let releaseFrame;
  const frameHeld = new Promise((resolve) => (releaseFrame = resolve));
  await page.route(/\/assets\/Frame-[\w-]+\.js$/, async (route) => {
    await frameHeld;
    await route.continue();
  });
  await page.addInitScript(installFakeBridge, { ...SIGNED_IN_ANSWERS, auth_status: { value: SIGNED_IN } });
  await page.addInitScript(() => {
    window.__loadingShown = false;
    new MutationObserver(() => {
      if (document.querySelector('main > p.dim')?.textContent === 'Loading…') window.__loadingShown = true;
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
  await page.goto(url);
  await page.waitForFunction(() => window.__fakeBridge.calls.some((c) => c.cmd === 'projects_list'));
  const asked = () => scriptsRequested(requests).map((name) => name.replace(/-[\w-]{8}\.js$/, ''));
  for (let i = 0; !asked().includes('Frame'); i += 1) {
    assert.ok(i < 200, `the frame asked for (asked: ${asked().join(', ')})`);
    await new Promise((r) => setTimeout(r, 50));
  }
  // Anything the frame imported from a chunk of its own would be asked for beside it (modulepreload),
  // or only once it runs: one more request in the frame's path either way.
  await new Promise((r) => setTimeout(r, 300));
  assert.deepEqual([...new Set(asked())].sort(), ['Frame', 'index', 'localeData.worker', 'mountApp', 'rolldown-runtime']);
  releaseFrame();
  await page.getByRole('navigation', { name: 'Primary' }).waitFor();
  // The home view comes with the frame: no "Loading…" stands in for it (React would hold the view back
  // for 300 ms after such a stand-in).
  await page.getByRole('heading', { level: 1 }).first().waitFor({ state: 'attached' });
  assert.equal(await page.evaluate(() => window.__loadingShown), false, 'a stand-in was shown for the first view');
  await context.close();
});

test('sign-in screen: start, wait, decline', async ({ browser, url }) => {
  const { page, context, errors } = await openPage(browser, url, {
    answers: { ...SIGNED_IN_ANSWERS, auth_status: { value: SIGNED_OUT } },
  });
  await page.getByRole('heading', { name: 'Sign in to Tavlo' }).waitFor();
  assert.equal(await theme(page), 'light');
  await page.screenshot({ path: `${results}/sign-in-light.png` });
  await expectAccessible(page, 'sign-in');

  await page.getByRole('button', { name: 'Sign in with browser' }).click();
  await page.getByRole('heading', { name: 'Waiting for your browser…' }).waitFor();
  await expectAccessible(page, 'sign-in, waiting for the browser');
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
  await expectAccessible(page, 'home with projects');

  await rail.getByRole('button', { name: /Acme Corporation/ }).first().click();
  await page.getByRole('navigation', { name: 'Breadcrumb' }).getByText('Acme Corporation').waitFor();

  await page.getByRole('button', { name: /Ada Lovelace/ }).click();
  await page.getByRole('menu', { name: 'Account' }).waitFor();
  await page.screenshot({ path: `${results}/frame-light.png` });
  await expectAccessible(page, 'user menu');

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
  await expectAccessible(page, 'settings');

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
      '</tr></table><p><a id="cite" href="https://s.test/" data-citation="" data-open="">Filing</a> ' +
      '<a id="link" href="https://s.test/">a link</a> <img id="pic" alt="" src="data:,"></p><h2 id="head">Heading</h2></div>';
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
      linkUnderline: style('link').textDecorationLine,
      imageDisplay: style('pic').display,
      headingWeight: style('head').fontWeight,
    };
  });
  assert.equal(looks.legacyBorder, '1px');
  assert.equal(looks.legacyRadius, '6px');
  assert.equal(looks.kitBorder, '0px');
  assert.equal(looks.tableScrolls, true);
  assert.equal(looks.pageScrolls, false);
  assert.notEqual(looks.citeBackground, 'rgb(255, 255, 255)'); // highlighted while its popover is open
  // the engine's defaults stand under the base rules: bold headings, underlined links, inline images
  assert.equal(looks.linkUnderline, 'underline');
  assert.equal(looks.imageDisplay, 'inline');
  assert.equal(looks.headingWeight, '700');
  await context.close();
});


test('dark theme: the legacy primary button, the initials tile and the wordmark stay legible', async ({ browser, url }) => {
  const { page, context } = await openPage(browser, url, {
    answers: { ...SIGNED_IN_ANSWERS, auth_status: { value: SIGNED_IN } },
    storage: { 'tavlo.theme': 'dark' },
  });
  await page.getByRole('navigation', { name: 'Primary' }).waitFor();
  const looks = await page.evaluate(async () => {
    const rgb = (text) => text.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number);
    const luminance = (c) => {
      const [r, g, b] = c.map((v) => {
        const s = v / 255;
        return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const contrast = (a, b) => {
      const [hi, lo] = [luminance(rgb(a)), luminance(rgb(b))].sort((x, y) => y - x);
      return (hi + 0.05) / (lo + 0.05);
    };
    const button = document.createElement('button');
    button.className = 'primary';
    button.textContent = 'Check session';
    document.querySelector('main.content').appendChild(button);
    const b = getComputedStyle(button);
    const tile = getComputedStyle(document.querySelector('.avatar-initials'));
    const rail = getComputedStyle(document.querySelector('aside'));
    // the wordmark under the dark filter: some pixels opaque, some cut out
    const img = document.querySelector('img[alt="Tavlo"]');
    await img.decode(); // the rail can be drawn before its image is; a canvas copy of an undecoded one is blank
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const ctx = canvas.getContext('2d');
    ctx.drawImage(img, 0, 0);
    const alpha = (x, y) => ctx.getImageData(x, y, 1, 1).data[3];
    return {
      primaryContrast: contrast(b.color, b.backgroundColor),
      tileVersusRail: contrast(tile.backgroundColor, rail.backgroundColor),
      markSquare: alpha(12, 50), // inside the square, left of the bars
      markBar: alpha(63, 60), // inside the tallest bar
    };
  });
  assert.ok(looks.primaryContrast >= 4.5, `primary text contrast ${looks.primaryContrast}`);
  assert.ok(looks.tileVersusRail >= 3, `initials tile against the rail ${looks.tileVersusRail}`);
  assert.equal(looks.markSquare, 255);
  assert.equal(looks.markBar, 0);
  await context.close();
});

// The service out of reach: its long texts (a transport failure, a status with a compact JSON body)
// stay whole and wrap inside their column, in the rail and in the views.
const UNREACHABLE = 'request failed: Failed to connect to api.tavlo.ai port 443 after 75012 ms: Could not connect to server';
const BAD_GATEWAY = (path) =>
  `${path} returned 502 Bad Gateway: {"error":{"code":"UPSTREAM_UNAVAILABLE","message":"upstream_connect_error_or_disconnect/reset_before_headers","requestId":"req_01HZX8V9K3M2N4P5Q6R7S8T9UV"}}`;

/** Elements holding one of the texts whose box reaches past their column (or the window). */
const overflowing = (page, texts) =>
  page.evaluate((wanted) => {
    const found = [];
    for (const el of document.querySelectorAll('body *')) {
      if (el.children.length > 0 || !wanted.some((t) => el.textContent.includes(t.slice(0, 40)))) continue;
      const box = el.getBoundingClientRect();
      let column = el.parentElement;
      while (column && column.clientWidth >= column.scrollWidth && column !== document.body && getComputedStyle(column).overflowX === 'visible')
        column = column.parentElement;
      const limit = column ? column.getBoundingClientRect() : { left: 0, right: innerWidth };
      if (el.scrollWidth > el.clientWidth + 1 || box.right > Math.min(limit.right, innerWidth) + 1 || box.left < limit.left - 1)
        found.push(`${el.tagName}: ${el.textContent.slice(0, 60)}`);
    }
    return found;
  }, texts);

for (const colorScheme of ['light', 'dark']) {
  test(`the service out of reach: long errors wrap in the rail and the views (${colorScheme})`, async ({ browser, url }) => {
    const { page, context, errors } = await openPage(browser, url, {
      colorScheme,
      answers: {
        ...SIGNED_IN_ANSWERS,
        auth_status: { value: SIGNED_IN },
        projects_list: { error: UNREACHABLE },
        briefs_list: { error: BAD_GATEWAY('/v1/briefs/list') },
      },
    });
    const rail = page.getByRole('navigation', { name: 'Primary' });
    await rail.getByText(UNREACHABLE).waitFor();
    await rail.getByText(BAD_GATEWAY('/v1/briefs/list')).waitFor();
    await page.getByRole('button', { name: 'All Stories' }).click();
    await page.locator('main').getByText(BAD_GATEWAY('/v1/briefs/list')).waitFor();
    await page.screenshot({ path: `${results}/unreachable-rail-${colorScheme}.png` });
    assert.deepEqual(await overflowing(page, [UNREACHABLE, BAD_GATEWAY('/v1/briefs/list')]), []);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test(`the service out of reach: long errors wrap in the workspace panels (${colorScheme})`, async ({ browser, url }) => {
    const failing = {
      project_chat_history: BAD_GATEWAY('/v1/projects/chat/history'),
      project_reports: BAD_GATEWAY('/v1/projects/reports'),
      project_products: UNREACHABLE,
      documents_list: BAD_GATEWAY('/v1/documents/list'),
      artifacts_list: BAD_GATEWAY('/v1/artifacts/list'),
      project_monitors: UNREACHABLE,
      reports_active: UNREACHABLE,
    };
    const { page, context, errors } = await openPage(browser, url, {
      colorScheme,
      answers: {
        ...SIGNED_IN_ANSWERS,
        auth_status: { value: SIGNED_IN },
        ...Object.fromEntries(Object.entries(failing).map(([cmd, error]) => [cmd, { error }])),
      },
    });
    await page.getByRole('navigation', { name: 'Primary' }).getByRole('button', { name: /Acme Corporation/ }).first().click();
    await page.getByText(BAD_GATEWAY('/v1/documents/list')).waitFor();
    await page.getByText(BAD_GATEWAY('/v1/artifacts/list')).waitFor();
    await page.getByText(BAD_GATEWAY('/v1/projects/reports')).first().waitFor();
    await page.screenshot({ path: `${results}/unreachable-workspace-${colorScheme}.png` });
    assert.deepEqual(await overflowing(page, Object.values(failing)), []);
    assert.deepEqual(errors, []);
    await context.close();
  });
}
