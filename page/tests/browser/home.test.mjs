// Home, notes, note capture and the daily brief in a real engine.
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { expectAccessible } from './axe.mjs';
import { calls, openPage, pageRoot, requireWebKit, results, SIGNED_IN, SIGNED_IN_ANSWERS, test } from './harness.mjs';
import { installFakeBridge } from './fakeBridge.mjs';
import { serveStatic } from './server.mjs';
import { openWebKit } from './webkit.mjs';

const day = (offset) => {
  const date = new Date();
  date.setDate(date.getDate() - offset);
  return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`;
};
const hoursAgo = (hours) => new Date(Date.now() - hours * 3_600_000).toISOString();

const PROJECTS = [
  { uuid: 'p1', name: 'Northwind Logistics', primaryEntity: { description: 'Nordic road and cold-chain freight operator with hubs in Malmö and Oslo.', listing: { ticker: 'NWL' } } },
  { uuid: 'p2', name: 'Helio Grid Storage', primaryEntity: { description: 'Develops and operates grid-scale battery storage in the UK.' } },
  { uuid: 'p3', name: 'Battery recycling market — Europe, black mass and hydrometallurgy, 2026 to 2030 outlook' },
  { uuid: 'p4', name: 'Fjord Freight ASA', primaryEntity: { listing: { ticker: 'FJORD' } } },
];
const NOTES = [
  { cuid: 'n1', body: 'Ask IR about the Malmö hub — is the growth capacity-led or price-led?', source: 'chat', sourceLabel: 'Northwind Logistics', selectedText: 'Revenue grew 11% year on year, helped by the new cold-chain hub in Malmö.', projectUuid: 'p1', projectName: 'Northwind Logistics', createdAt: hoursAgo(0.5) },
  { cuid: 'n2', body: 'Capacity market clearing price matters more than the merchant spread for 2027 revenue. Check the T-4 auction results before the call with the developer next week.', source: 'document', sourceLabel: 'Helio Grid — investor deck Q3', selectedText: null, projectUuid: 'p2', projectName: 'Helio Grid Storage', createdAt: hoursAgo(30) },
  { cuid: 'n3', body: 'Fjord Freight is the cleanest comparable.', source: 'report', sourceLabel: null, selectedText: null, projectUuid: 'p1', projectName: 'Northwind Logistics', createdAt: hoursAgo(24 * 40) },
];
const BRIEFS = [
  { title: 'Nordic road freight rises for a third month', category: 'logistics', categoryLabel: 'Logistics', date: day(0), excerpt: 'Volumes grew 4% in November, led by cold-chain goods and pre-holiday retail.', body: '## What happened\n\nRoad freight grew **4% year on year** in November.\n\n- Cold-chain goods up 9%\n- Spot rates up 2.5%\n\n| Desk | Change |\n|---|---|\n| Road | +4% |\n| Rail | +1% |\n\n<script>window.hit = 1</script><img src="x.png" onerror="window.hit = 2">\n\n[Nordic Freight Index](https://example.com/index)', url: 'https://news.example/freight' },
  { title: 'Grid batteries take a record share of the capacity auction', category: 'energy', categoryLabel: 'Energy', date: day(0), excerpt: 'Storage won 31% of the capacity awarded.', body: 'Battery storage won **31%**.', url: 'https://news.example/capacity' },
  { title: null, category: 'energy', categoryLabel: 'Energy', date: day(1), excerpt: 'Wire: the grid operator published its winter outlook.', body: null, url: null },
  { title: 'Rate decision preview', category: 'markets', categoryLabel: 'Markets', date: day(1), excerpt: 'Economists expect a hold.', body: 'Most economists expect a hold.', url: 'https://news.example/rates' },
  { title: 'Editor’s note', category: null, categoryLabel: 'From the editors', date: null, excerpt: 'How the desks source each story.', body: 'Every story is sourced twice.', url: null },
];

const HOME_ANSWERS = {
  ...SIGNED_IN_ANSWERS,
  auth_status: { value: SIGNED_IN },
  projects_list: { value: { items: PROJECTS } },
  briefs_list: { value: { items: BRIEFS } },
  notes_list: { value: { notes: NOTES } },
  note_update: { value: { note: { ...NOTES[0], body: 'Edited.' } } },
  note_remove: { value: null },
  briefs_mark_read: { value: null },
};
const PINS = { 'tavlo.rail.pinnedProjects': JSON.stringify(['p3', 'p1', 'p2', 'gone']) };

test('home: pinned projects and notes, view, edit, delete (light and dark screenshots)', async ({ browser, url }) => {
  for (const colorScheme of ['light', 'dark']) {
    const { page, context, errors } = await openPage(browser, url, { answers: HOME_ANSWERS, storage: PINS, colorScheme });
    await page.getByRole('heading', { name: 'Pinned Projects' }).waitFor();
    await page.getByText('Fjord Freight is the cleanest comparable.').waitFor();
    const cards = await page.locator('[data-slot=pinned-project-card]').allInnerTexts();
    assert.deepEqual(cards.map((t) => t.split('\n')[0]), ['Northwind Logistics', 'Helio Grid Storage', PROJECTS[2].name]);
    await page.locator('[data-slot=pinned-project-card]').first().hover();
    await page.screenshot({ path: `${results}/home-${colorScheme}.png` });
    if (colorScheme === 'light') await expectAccessible(page, 'home with pinned projects and notes');

    await page.getByText('Ask IR about the Malmö hub', { exact: false }).click();
    const view = page.getByRole('dialog');
    await view.getByText('“Revenue grew 11% year on year, helped by the new cold-chain hub in Malmö.”').waitFor();
    await page.screenshot({ path: `${results}/home-note-${colorScheme}.png` });
    if (colorScheme === 'light') await expectAccessible(page, 'note dialog');
    await view.getByRole('button', { name: 'Edit' }).click();
    const edit = page.getByRole('dialog');
    await edit.getByText('Edit Note').waitFor();
    if (colorScheme === 'light') await expectAccessible(page, 'note editor');
    await edit.getByRole('textbox').fill('  Edited.\n');
    await edit.getByRole('button', { name: 'Save' }).click();
    await edit.waitFor({ state: 'detached' });
    await page.getByText('Edited.', { exact: true }).waitFor();

    await page.getByRole('button', { name: 'Delete note' }).nth(2).click();
    await page.getByRole('alertdialog').waitFor();
    if (colorScheme === 'light') await expectAccessible(page, 'note removal confirmation');
    await page.getByRole('alertdialog').getByRole('button', { name: 'Delete' }).click();
    await page.getByText('Fjord Freight is the cleanest comparable.').waitFor({ state: 'detached' });
    const sent = await calls(page);
    assert.deepEqual(sent.find((c) => c.cmd === 'note_update').args, { cuid: 'n1', body: 'Edited.' });
    assert.deepEqual(sent.find((c) => c.cmd === 'note_remove').args, { cuid: 'n3' });
    assert.equal(sent.filter((c) => c.cmd === 'notes_list').length, 1);

    await page.getByRole('button', { name: 'Unpin Helio Grid Storage' }).click();
    await page.getByRole('button', { name: 'Unpin Helio Grid Storage' }).waitFor({ state: 'detached' });
    assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('tavlo.rail.pinnedProjects'))), ['p3', 'p1', 'gone']);
    await page.locator('[data-slot=pinned-project-card]').first().getByRole('button').first().click();
    await page.getByRole('navigation', { name: 'Breadcrumb' }).getByText('Northwind Logistics').waitFor();
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('home: welcome without projects (light and dark screenshots)', async ({ browser, url }) => {
  for (const colorScheme of ['light', 'dark']) {
    const { page, context, errors } = await openPage(browser, url, {
      answers: { ...HOME_ANSWERS, projects_list: { value: { items: [] } } },
      colorScheme,
    });
    await page.getByText('Welcome, Ada Lovelace').waitFor();
    await page.screenshot({ path: `${results}/home-welcome-${colorScheme}.png` });
    if (colorScheme === 'light') await expectAccessible(page, 'home without projects');
    await page.getByRole('button', { name: 'Start First Project' }).click();
    await page.getByRole('navigation', { name: 'Breadcrumb' }).getByText('Add Project').waitFor();
    assert.ok(!(await calls(page)).some((c) => c.cmd === 'notes_list'));
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('daily brief: day groups, desks, mark-read once, hostile body (light and dark screenshots)', async ({ browser, url }) => {
  for (const colorScheme of ['light', 'dark']) {
    const { page, context, errors } = await openPage(browser, url, { answers: HOME_ANSWERS, colorScheme });
    const rail = page.getByRole('navigation', { name: 'Primary' });
    await rail.getByRole('button', { name: 'All Stories' }).click();
    await page.getByRole('heading', { level: 1, name: 'Daily Brief' }).waitFor();
    const heads = await page.locator('.brief-day-head').allInnerTexts();
    assert.equal(heads.length, 3);
    assert.equal(heads[2].toLowerCase(), 'earlier');

    const freight = page.getByRole('button', { name: /Nordic road freight/ });
    await freight.click();
    await page.locator('.md.brief-body table').waitFor();
    assert.equal(await page.evaluate(() => window.hit), undefined);
    assert.equal(await page.locator('.brief-body script, .brief-body [onerror]').count(), 0);
    await page.getByRole('button', { name: /Untitled/ }).click();
    await page.getByText('No full story for this item.').waitFor();
    await page.locator('main').evaluate((main) => main.scrollTo(0, 0));
    await page.screenshot({ path: `${results}/brief-${colorScheme}.png` });
    if (colorScheme === 'light') await expectAccessible(page, 'daily brief');
    await page.getByText('No full story for this item.').scrollIntoViewIfNeeded();
    await page.screenshot({ path: `${results}/brief-lower-${colorScheme}.png` });

    await freight.click();
    await freight.click();
    await rail.getByRole('button', { name: 'Logistics', exact: true }).click();
    await page.getByRole('heading', { level: 1, name: 'Logistics' }).waitFor();
    assert.equal(await freight.getAttribute('aria-expanded'), 'true');
    await rail.getByRole('button', { name: 'Markets', exact: true }).click();
    await page.getByRole('heading', { level: 1, name: 'Markets' }).waitFor();
    await page.screenshot({ path: `${results}/brief-desk-${colorScheme}.png` });

    const marks = (await calls(page)).filter((c) => c.cmd === 'briefs_mark_read').map((c) => c.args);
    assert.deepEqual(marks, [
      { title: 'Nordic road freight rises for a third month', category: 'logistics', url: 'https://news.example/freight' },
      { title: 'Untitled', category: 'energy' },
    ]);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

// Note capture on a test-only page: two notable regions and text outside them.
async function capturePage() {
  const outDir = await mkdtemp(join(tmpdir(), 'tavlo-capture-'));
  await build({
    configFile: false,
    logLevel: 'warn',
    root: `${pageRoot}tests/browser/capture`,
    base: './',
    plugins: [react(), tailwindcss()],
    build: { outDir, emptyOutDir: true, modulePreload: false },
  });
  const server = await serveStatic(outDir);
  return { url: server.url, close: async () => (await server.close(), await rm(outDir, { recursive: true, force: true })) };
}

async function dragSelect(page, fromSelector, toSelector) {
  const from = await page.locator(fromSelector).boundingBox();
  const to = await page.locator(toSelector).boundingBox();
  await page.mouse.move(from.x + 1, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 5 });
  await page.mouse.move(to.x + to.width - 1, to.y + to.height / 2, { steps: 5 });
  await page.mouse.up();
  return page.evaluate(() => document.getSelection().toString().trim());
}

test('note capture: a selection becomes a note through the floating button and the region menu', async ({ browser }) => {
  const server = await capturePage();
  try {
    const { page, context, errors } = await openPage(browser, server.url, { answers: { note_create: { value: { note: {} } } } });
    await page.locator('#answer').waitFor();
    await page.evaluate(() => document.addEventListener('mousedown', (e) => (window.lastPressPrevented = e.defaultPrevented)));
    const button = page.locator('[data-slot=note-capture-button]');

    // Begins outside, ends inside: no button.
    await dragSelect(page, '#own', '#summary');
    assert.equal(await button.count(), 0);

    // Begins inside, ends outside: the button, over the selection's top edge.
    const selected = await dragSelect(page, '#answer', '#own');
    assert.match(selected, /^Revenue grew 11%[\s\S]*My own question about the margins\.$/);
    await button.waitFor();
    const pill = await button.boundingBox();
    const rect = await page.evaluate(() => document.getSelection().getRangeAt(0).getBoundingClientRect().toJSON());
    assert.ok(Math.abs(pill.x + pill.width / 2 - (rect.left + rect.width / 2)) < 1.5, 'centred over the selection');
    assert.ok(Math.abs(pill.y + pill.height - (rect.top - 8)) < 1.5, 'bottom edge 8 px above it');
    await page.screenshot({ path: `${results}/capture-button-light.png` });

    await page.mouse.move(pill.x + pill.width / 2, pill.y + pill.height / 2);
    await page.mouse.down();
    await page.mouse.up();
    assert.equal(await page.evaluate(() => window.lastPressPrevented), true, 'the press keeps the selection');
    const dialog = page.getByRole('dialog');
    await dialog.getByText('From Chat — Northwind Logistics. Edit it however you like before saving.').waitFor();
    assert.equal(await dialog.getByRole('textbox').inputValue(), selected);
    assert.equal(await button.count(), 0);
    await page.screenshot({ path: `${results}/capture-dialog-light.png` });
    await dialog.getByRole('textbox').fill('  Ask about the Malmö hub.\n');
    await dialog.getByRole('button', { name: 'Save Note' }).click();
    await dialog.waitFor({ state: 'detached' });

    // The region's menu, opened on the selection (a secondary press elsewhere moves the caret there).
    const own = await dragSelect(page, '#summary', '#summary');
    await page.locator('#summary').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'New Note' }).waitFor();
    await page.screenshot({ path: `${results}/capture-menu-light.png` });
    await page.getByRole('menuitem', { name: 'New Note' }).click();
    await dialog.getByText('From Document. Edit it however you like before saving.').waitFor();
    assert.equal(await dialog.getByRole('textbox').inputValue(), own);
    await dialog.getByRole('button', { name: 'Save Note' }).click();
    await dialog.waitFor({ state: 'detached' });

    // Nothing selected: an empty note that cannot be saved until written.
    await page.evaluate(() => document.getSelection().removeAllRanges());
    await page.locator('#answer').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'New Note' }).click();
    assert.equal(await dialog.getByRole('textbox').inputValue(), '');
    assert.equal(await dialog.getByRole('button', { name: 'Save Note' }).isDisabled(), true);
    await dialog.getByRole('textbox').fill('Written from scratch');
    await dialog.getByRole('button', { name: 'Save Note' }).click();
    await dialog.waitFor({ state: 'detached' });

    // The dialog gave the focus back to the region whose menu opened it: in the task after it is gone,
    // which a fast browser may not have run when the dialog's removal is seen.
    await page.waitForFunction(() => document.activeElement?.dataset.noteSource === 'chat', null, { timeout: 2000 }).catch(() => {});
    assert.equal(await page.evaluate(() => document.activeElement?.dataset.noteSource), 'chat');
    // By keyboard alone: the region is a tab stop and its menu opens on Shift+F10, with no selection.
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement?.dataset.noteSource), 'document');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await page.evaluate(() => document.activeElement?.dataset.noteSource), 'chat');
    await page.keyboard.press('Shift+F10');
    await page.getByRole('menuitem', { name: 'New Note' }).waitFor();
    await page.keyboard.press('Enter');
    assert.equal(await dialog.getByRole('textbox').inputValue(), '');
    await page.keyboard.type('Typed by keyboard');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Save Note');
    await page.keyboard.press('Enter');
    await dialog.waitFor({ state: 'detached' });

    const notes = (await calls(page)).filter((c) => c.cmd === 'note_create').map((c) => c.args);
    assert.deepEqual(notes, [
      { projectUuid: 'p1', body: 'Ask about the Malmö hub.', source: 'chat', sourceLabel: 'Northwind Logistics', selectedText: selected },
      { projectUuid: 'p1', body: own, source: 'document', sourceLabel: null, selectedText: own },
      { projectUuid: 'p1', body: 'Written from scratch', source: 'chat', sourceLabel: 'Northwind Logistics', selectedText: null },
      { projectUuid: 'p1', body: 'Typed by keyboard', source: 'chat', sourceLabel: 'Northwind Logistics', selectedText: null },
    ]);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await server.close();
  }
});

// The same capture in WebKitGTK, the engine the app runs in, with real pointer input through WebDriver.
test('note capture in WebKitGTK: floating button and region menu keep the selection', async () => {
  await requireWebKit();
  const server = await capturePage();
  const webkit = await openWebKit();
  const { session } = webkit;
  const until = async (what, script, ...args) => {
    for (let tries = 0; tries < 100; tries += 1) {
      const value = await session.run(script, ...args);
      if (value) return value;
      await new Promise((r) => setTimeout(r, 50));
    }
    throw new Error(`timed out waiting for ${what}`);
  };
  const rect = (css) => session.run('return document.querySelector(arguments[0]).getBoundingClientRect().toJSON()', css);
  const dragSelect = async (from, to) => {
    const [a, b] = [await rect(from), await rect(to)];
    await session.pointer([
      { x: a.left + 1, y: a.top + a.height / 2 },
      { down: 0 },
      { x: b.left + b.width / 2, y: b.top + b.height / 2 },
      { x: b.right - 1, y: b.top + b.height / 2 },
      { up: 0 },
    ]);
    return session.run('return document.getSelection().toString().trim()');
  };
  const textarea = "return document.querySelector('[role=dialog] textarea')?.value ?? null";
  try {
    await session.setWindow({ width: 1280, height: 860 });
    await session.goto(server.url);
    await until('the page', "return document.querySelector('#answer') !== null");
    // The page reads the bridge at each call, so one installed after load serves the saves.
    await session.run(`(${installFakeBridge})(arguments[0])`, { note_create: { value: { note: {} } } });
    await session.run("document.addEventListener('mousedown', (e) => (window.lastPressPrevented = e.defaultPrevented))");

    assert.equal(await dragSelect('#own', '#summary') !== '', true);
    assert.equal(await session.count('[data-slot=note-capture-button]'), 0, 'no button for a selection begun outside');

    const selected = await dragSelect('#answer', '#own');
    assert.match(selected, /^Revenue grew 11%[\s\S]*My own question about the margins\.$/);
    await until('the floating button', "return document.querySelector('[data-slot=note-capture-button]') !== null");
    const pill = await rect('[data-slot=note-capture-button]');
    const top = await session.run('return document.getSelection().getRangeAt(0).getBoundingClientRect().top');
    assert.ok(Math.abs(pill.bottom - (top - 8)) < 1.5, 'bottom edge 8 px above the selection');
    await new Promise((r) => setTimeout(r, 150));
    await writeFile(`${results}/capture-webkit-button-light.png`, await session.screenshot());

    await session.pointer([{ x: pill.left + pill.width / 2, y: pill.top + pill.height / 2 }, { down: 0 }, { up: 0 }]);
    assert.equal(await until('the dialog', textarea), selected);
    assert.equal(await session.run('return window.lastPressPrevented'), true, 'the press keeps the selection');
    assert.match(await session.run("return document.querySelector('[role=dialog]').textContent"), /From Chat — Northwind Logistics\. Edit it however you like before saving\./);
    await new Promise((r) => setTimeout(r, 150));
    await writeFile(`${results}/capture-webkit-dialog-light.png`, await session.screenshot());
    await session.click(await session.find('[role=dialog] [data-slot=button]:not([data-variant=outline])'));
    await until('the dialog to close', "return document.querySelector('[role=dialog]') === null");

    // A secondary press on the selection opens the region's menu; the menu's focus keeps the selection.
    const own = await dragSelect('#summary', '#summary');
    const summary = await rect('#summary');
    await session.pointer([{ x: summary.left + summary.width / 2, y: summary.top + summary.height / 2 }, { down: 2 }, { up: 2 }]);
    await session.releaseActions();
    await until('the menu', "return document.querySelector('[role=menuitem]') !== null");
    await session.click(await session.find('[role=menuitem]'));
    assert.equal(await until('the dialog', textarea), own);
    assert.match(await session.run("return document.querySelector('[role=dialog]').textContent"), /From Document\. Edit it however you like before saving\./);
    await session.click(await session.find('[role=dialog] [data-slot=button]:not([data-variant=outline])'));
    await until('the dialog to close', "return document.querySelector('[role=dialog]') === null");

    const notes = (await session.run('return window.__fakeBridge.calls')).map((c) => c.args);
    assert.deepEqual(notes, [
      { projectUuid: 'p1', body: selected, source: 'chat', sourceLabel: 'Northwind Logistics', selectedText: selected },
      { projectUuid: 'p1', body: own, source: 'document', sourceLabel: null, selectedText: own },
    ]);
  } finally {
    await webkit.close();
    await server.close();
  }
});
