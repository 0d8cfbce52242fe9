// Projects: the list, a whole intake (interview, live resolution, candidates, company card) ending in a
// created project, the research brief card, the header tools with monitors, and removal from the rail.
import { expectAccessible } from './axe.mjs';
import assert from 'node:assert/strict';
import { calls, emit, EMPTY_WORKSPACE_ANSWERS, openPage, results, setAnswer, SIGNED_IN, SIGNED_IN_ANSWERS, test } from './harness.mjs';

const PROJECTS = [
  {
    uuid: 'p-north', name: 'Northwind Logistics', createdAt: '2026-11-02T09:14:00Z', scope: 'personal', subjectKind: 'company',
    primaryEntity: {
      domain: 'northwind.example', legalEntityName: 'Northwind Logistics AB', location: 'Gothenburg, Sweden',
      description: 'Contract logistics and cold-chain warehousing across the Nordics.', submittedName: 'Northwind',
      source: 'agent', confidence: 'high', isPublicFiler: true,
      listing: { status: 'public', ticker: 'NWL', exchangeMic: 'XSTO', country: 'SE', registryBacked: true },
    },
    vectorStore: { status: 'ready', desiredState: 'present' },
  },
  {
    uuid: 'p-helio', name: 'Helio Grid Storage', createdAt: '2026-12-01T15:40:00Z', scope: 'organization', subjectKind: 'company',
    primaryEntity: { domain: 'heliogrid.example', source: 'manual', isPublicFiler: false, listing: { status: 'private' } },
  },
  {
    uuid: 'p-long', name: 'A project with a rather long name about the European battery recycling market and its suppliers',
    scope: 'personal', subjectKind: 'topic', primaryEntity: null,
  },
];

const MONITORS = {
  items: [
    { status: 'active', recentEvents: [
      { uuid: 'ev-2', eventDate: '2026-12-03', content: 'Q3 report: revenue up 11% year on year.', confidence: 'medium',
        citations: [{ url: 'https://northwind.example/ir/q3', title: 'Interim report Q3' }] },
    ] },
    { status: 'active', recentEvents: [
      { uuid: 'ev-1', eventDate: '2026-12-12', content: 'Northwind opened a second cold-chain hub in Malmö.', confidence: 'high',
        reasoning: 'Reported by two regional outlets.',
        citations: [
          { url: 'https://news.example/northwind-malmo', title: 'Northwind expands south' },
          { url: 'https://press.northwind.example/malmo', title: null },
          { url: 'not a url', title: null },
        ] },
    ] },
    { status: 'creating', recentEvents: [{ uuid: 'ev-0', eventDate: '2026-11-30', content: 'Monitor being set up.' }] },
  ],
};

// A 16x16 teal square standing in for a site icon.
const ICON_PNG =
  'iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAIAAACQkWg2AAAAFklEQVR4nGPgy44hCTGMahjVMHw1AADwG9UB25PgjQAAAABJRU5ErkJggg==';

const TRACE = [
  { detail: 'Looking for a company named "Northwind"', summary: 'Reading the request' },
  { detail: 'Company registers of 38 countries', summary: 'Searching registers' },
  { detail: 'Company registers of 38 countries', summary: 'Searching registers' },
];

const COMPANY = {
  fields: {
    displayName: { value: 'Northwind Logistics', source: 'registry' },
    legalEntityName: { value: 'Northwind Logistics AB', source: 'registry' },
    incorporationCountry: { value: 'SE', source: 'registry' },
    domain: { value: 'northwind.example', source: 'fetched', note: 'Their own site names the legal entity.' },
    listingStatus: { value: 'public', source: 'vesk' },
    primaryTicker: { value: 'NWL', source: 'vesk' },
    primaryExchangeMic: { value: 'XSTO', source: 'vesk' },
    listingCountry: { value: null, source: 'none' },
  },
  registryBacked: true,
  description: 'Contract logistics and cold-chain warehousing across the Nordics.',
  warnings: ['The ticker changed in 2024; older filings use NWLA.'],
  unresolved: ['Ultimate parent company'],
  secondaryListings: [{ ticker: 'NWL B', mic: 'XSTO', kind: 'share class' }],
};

const PLAN = {
  kind: 'plan', transcript: ['u1', 'a1', 'u2', 'a2', 'auto', 'plan'], subjectKind: 'company', subjectName: 'Northwind',
  subjectDomain: null, projectTitle: 'Northwind Logistics — supplier check',
  rationale: 'You are weighing Northwind as a logistics supplier: start with the company and how it is owned.',
  recommendations: [
    { sku: 'company-profile', name: 'Company profile', why: 'The basics first.', prefill: {}, fromCents: 4900, orderable: true },
  ],
};

const signedIn = (extra = {}) => ({
  ...SIGNED_IN_ANSWERS,
  ...EMPTY_WORKSPACE_ANSWERS,
  auth_status: { value: SIGNED_IN },
  projects_list: { value: { items: PROJECTS } },
  project_monitors: { value: MONITORS },
  open_external: { value: null },
  ...extra,
});

const dark = (page) => page.evaluate(() => document.documentElement.setAttribute('data-theme', 'dark'));
const light = (page) => page.evaluate(() => document.documentElement.setAttribute('data-theme', 'light'));
// Colours ease over 150 ms (the kit's transitions): let them settle before each picture.
const settle = (page) => page.waitForTimeout(300);
const shoot = async (page, name) => {
  await light(page);
  await settle(page);
  await page.screenshot({ path: `${results}/projects-${name}-light.png` });
  await dark(page);
  await settle(page);
  await page.screenshot({ path: `${results}/projects-${name}-dark.png` });
  await light(page);
  await expectAccessible(page, `projects: ${name}`);
};
const openProjects = (page) => page.getByRole('navigation', { name: 'Primary' }).waitFor();

test('projects list: newest first, meta lines, removal without reload, empty state (light and dark)', async ({ browser, url }) => {
  const { page, context, errors } = await openPage(browser, url, { answers: signedIn() });
  await openProjects(page);
  await page.getByRole('button', { name: 'Add project' }).click();
  await page.getByRole('navigation', { name: 'Breadcrumb' }).getByRole('button', { name: 'Projects' }).click();
  await page.getByRole('heading', { name: 'Projects' }).waitFor();
  const names = await page.locator('.wl-name').allTextContents();
  assert.deepEqual(names, ['Helio Grid Storage', 'Northwind Logistics', PROJECTS[2].name]);
  const metas = await page.locator('.wl-meta').allTextContents();
  assert.match(metas[1], /^northwind\.example·Publicly listed on XSTO·Added Nov 2, 2026·Only you$/);
  assert.match(metas[0], /Privately held·Added Dec 1, 2026$/); // organization scope: no "Only you"
  assert.match(metas[2], /^Not established·Added —·Only you$/);
  await page.getByText('Verified').first().waitFor();
  await shoot(page, 'list');

  // A failed removal keeps the row and shows the error above the list.
  await setAnswer(page, 'projects_remove', { error: 'request failed: offline' });
  await page.getByRole('button', { name: 'Remove Helio Grid Storage' }).click();
  await page.getByText('request failed: offline').waitFor();
  await expectAccessible(page, 'projects: failed removal');
  assert.equal(await page.locator('.wl-row').count(), 3);
  await setAnswer(page, 'projects_remove', { value: null });
  await page.getByRole('button', { name: 'Remove Helio Grid Storage' }).click();
  await page.waitForFunction(() => document.querySelectorAll('.wl-row').length === 2);
  // Removing the rest leaves the empty state.
  await page.getByRole('button', { name: 'Remove Northwind Logistics' }).click();
  await page.waitForFunction(() => document.querySelectorAll('.wl-row').length === 1);
  await page.getByRole('button', { name: `Remove ${PROJECTS[2].name}` }).click();
  await page.getByRole('heading', { name: 'No projects yet' }).waitFor();
  await shoot(page, 'list-empty');
  assert.equal((await calls(page)).filter((c) => c.cmd === 'projects_remove').length, 4);
  // The rail's load and the view's, then one rail reload per removal: the view itself never reloads.
  assert.equal((await calls(page)).filter((c) => c.cmd === 'projects_list').length, 2 + 3);
  assert.deepEqual(errors, []);
  await context.close();
});

test('whole intake: interview, live resolution, question, candidates, company card, created project', async ({ browser, url }) => {
  const created = { uuid: 'p-new', name: PLAN.projectTitle, createdAt: '2026-12-17T10:00:00Z', scope: 'personal', subjectKind: 'company' };
  const { page, context, errors } = await openPage(browser, url, {
    answers: signedIn({
      project_interview: {
        sequence: [
          { value: { kind: 'question', text: 'What are you deciding, and which company does it concern?', transcript: ['u1', 'a1'] } },
          { value: { kind: 'question', text: 'What should the research cover?', transcript: ['u1', 'a1', 'u2', 'a2'], subjectKind: 'company', subjectName: 'Northwind' } },
          { value: PLAN },
        ],
      },
      resolve_entity: {
        sequence: [
          { value: { status: 'question', trace: TRACE, state: 'st-1', question: {
            found: 'Two companies trade as Northwind.', why: 'Their web sites tell them apart.', ask: 'Which web site is theirs?',
            shortcuts: ['northwind.example', 'I am not sure'] } }, delayMs: 2500 },
          { value: { status: 'ambiguous', trace: [], state: 'st-2', question: 'Which of these do you mean?', candidates: [
            { uuid: 'c-1', name: 'Northwind Logistics AB', website: 'northwind.example', productCategory: 'Logistics' },
            { uuid: 'c-2', name: 'Northwind Traders Inc' },
          ] } },
          { value: { status: 'resolved', trace: [TRACE[0]], state: 'st-3', candidate: COMPANY } },
        ],
      },
      projects_create: { value: { project: created }, delayMs: 300 },
    }),
  });
  await openProjects(page);
  await page.getByRole('button', { name: 'Add project' }).click();
  await page.getByText('Let’s set up your research project').waitFor();
  const composer = page.getByRole('textbox', { name: 'Message' });
  assert.equal(await composer.getAttribute('placeholder'), 'How can I help?');
  await composer.fill('We are choosing a logistics supplier');
  await composer.press('Enter');
  await page.getByText('What are you deciding, and which company does it concern?').waitFor();
  assert.equal(await composer.getAttribute('placeholder'), 'Say a bit more…');

  await composer.fill('Northwind, the Swedish one');
  await page.getByRole('button', { name: 'Send' }).click();
  // The interview's question about a named company is answered once automatically; the plan follows.
  await page.getByText('Let me make sure I have the right Northwind.').waitFor();
  await page.getByRole('status', { name: 'Working' }).waitFor();
  for (const step of TRACE) await emit(page, 'entity:resolve-activity', step);
  await page.getByText('Company registers of 38 countries — Searching registers ×2').waitFor();
  await shoot(page, 'intake-resolving');

  const shortcut = page.getByRole('button', { name: 'northwind.example' });
  await shortcut.waitFor();
  assert.equal(await page.getByRole('status', { name: 'Working' }).count(), 0);
  await page.getByText('Their web sites tell them apart.').waitFor();
  await shortcut.click();
  await page.getByRole('button', { name: /Northwind Traders Inc\s*No further detail/ }).waitFor();
  await shoot(page, 'intake-candidates');
  await page.getByRole('button', { name: /Northwind Logistics AB/ }).click();
  await page.getByRole('heading', { name: 'Northwind Logistics', exact: true }).waitFor();
  await page.getByText('Worth checking before you save').waitFor();
  await page.getByRole('button', { name: 'What we couldn’t establish (1)' }).click();
  await page.getByText('Ultimate parent company').waitFor();
  await shoot(page, 'intake-cards');

  const sent = await calls(page);
  const interviews = sent.filter((c) => c.cmd === 'project_interview').map((c) => c.args);
  assert.deepEqual(interviews, [
    { transcript: [], message: 'We are choosing a logistics supplier' },
    { transcript: ['u1', 'a1'], message: 'Northwind, the Swedish one' },
    { transcript: ['u1', 'a1', 'u2', 'a2'], message: 'A general overview — the basics of the business.' },
  ]);
  const resolves = sent.filter((c) => c.cmd === 'resolve_entity').map((c) => c.args);
  assert.deepEqual(resolves, [
    { input: 'Northwind', domain: null, answer: null, selectedUuid: null, state: null },
    { input: 'Northwind', domain: null, answer: 'northwind.example', selectedUuid: null, state: 'st-1' },
    { input: 'Northwind', domain: 'northwind.example', answer: 'Northwind Logistics AB', selectedUuid: 'c-1', state: 'st-2' },
  ]);

  // A double click starts one create; the created project opens and the rail lists it.
  await setAnswer(page, 'projects_list', { value: { items: [created, ...PROJECTS] } });
  await page.getByRole('button', { name: 'Start Project' }).dblclick();
  await page.getByRole('navigation', { name: 'Breadcrumb' }).getByText(PLAN.projectTitle).waitFor();
  await page.getByRole('navigation', { name: 'Primary' }).getByRole('button', { name: PLAN.projectTitle, exact: true }).waitFor();
  const creates = (await calls(page)).filter((c) => c.cmd === 'projects_create');
  assert.equal(creates.length, 1);
  const body = creates[0].args;
  assert.equal(body.name, PLAN.projectTitle);
  assert.equal(body.kind, 'company');
  assert.equal(body.subjectKind, 'company');
  assert.deepEqual(body.products, []);
  assert.deepEqual(body.openingRecommendation, {
    rationale: PLAN.rationale,
    recommendations: [{ sku: 'company-profile', name: 'Company profile', why: 'The basics first.' }],
  });
  assert.equal(body.entity.source, 'agent');
  assert.equal(body.entity.submittedName, 'Northwind');
  assert.equal(body.entity.confidence, 'high');
  assert.equal(body.entity.interpretationNote, 'Listed as NWL on XSTO. Ultimate parent company The ticker changed in 2024; older filings use NWLA.');
  assert.deepEqual(errors, []);
  await context.close();
});

test('research brief card: edit, add agents, failed start returns to buttons, start over', async ({ browser, url }) => {
  const topic = {
    kind: 'plan', transcript: ['t'], subjectKind: 'topic', subjectName: 'Battery recycling', projectTitle: 'Battery recycling in Europe',
    rationale: 'Size the European market for recycled cathode material.',
    recommendations: [
      { sku: 'market-map', name: 'Market map', why: 'Who buys and who sells.', prefill: { depth: 'deep' }, fromCents: 9900, orderable: true },
      { sku: 'policy-watch', name: 'Policy watch', why: '', prefill: {}, fromCents: null, orderable: false, blockedReason: 'Arrives in January' },
    ],
  };
  const catalogue = { products: [
    { sku: 'market-map', name: 'Market map', description: 'Buyers and sellers.', isPublic: true, orderable: true },
    { sku: 'patent-scan', name: 'Patent scan', description: 'Who holds the key patents.', isPublic: true, orderable: true, fromCents: 5900 },
    { sku: 'insider', name: 'Insider notes', description: 'Not public.', isPublic: false, orderable: true },
    { sku: 'site-visits', name: 'Site visits', description: 'Plants in person.', isPublic: true, orderable: false, blockedReason: 'Not yet' },
  ] };
  const { page, context, errors } = await openPage(browser, url, {
    answers: signedIn({
      project_interview: { value: topic },
      catalogue_list: { value: catalogue },
      projects_create: { error: 'projects/create returned 402 Payment Required: {}' },
    }),
  });
  await openProjects(page);
  await page.getByRole('button', { name: 'Add project' }).click();
  const composer = page.getByRole('textbox', { name: 'Message' });
  await composer.fill('European battery recycling');
  await composer.press('Enter');
  await page.getByRole('heading', { name: 'Battery recycling in Europe' }).waitFor();
  const brief = page.getByRole('textbox', { name: 'Research brief' });
  assert.equal(await brief.inputValue(), topic.rationale);
  await brief.fill('  Focus on cathode material  ');
  await page.getByRole('button', { name: 'Add agents' }).click();
  const dialog = page.getByRole('dialog', { name: 'Add agents' });
  await dialog.getByText('Patent scan').waitFor();
  await expectAccessible(page, 'add agents dialog');
  assert.equal(await dialog.getByText('Insider notes').count(), 0);
  await dialog.getByRole('checkbox', { name: /Patent scan/ }).click();
  await dialog.getByRole('button', { name: 'Add 1' }).click();
  await page.getByText('Patent scan').waitFor();
  await page.getByRole('button', { name: 'Remove Policy watch' }).click();
  await shoot(page, 'intake-brief');

  await page.getByRole('button', { name: 'Start this project' }).click();
  await page.getByText('projects/create returned 402 Payment Required: {}').waitFor();
  await page.getByRole('button', { name: 'Start this project' }).waitFor(); // back to its buttons after the failure
  const create = (await calls(page)).find((c) => c.cmd === 'projects_create').args;
  assert.deepEqual(create.products.map((p) => [p.sku, p.prefill]), [
    ['market-map', { depth: 'deep', focus: 'Focus on cathode material' }],
    ['patent-scan', { focus: 'Focus on cathode material' }],
  ]);
  assert.equal(create.entity, null);
  assert.equal(create.openingRecommendation, null);

  await page.getByRole('button', { name: 'Start over' }).click();
  await page.getByRole('alertdialog', { name: 'Start over?' }).waitFor();
  await expectAccessible(page, 'start over confirmation');
  await page.getByRole('alertdialog', { name: 'Start over?' }).getByRole('button', { name: 'Start over' }).click();
  await page.getByText('Let’s set up your research project').waitFor();
  await composer.fill('Again');
  await composer.press('Enter');
  await page.getByRole('heading', { name: 'Battery recycling in Europe' }).waitFor();
  const interviews = (await calls(page)).filter((c) => c.cmd === 'project_interview');
  assert.deepEqual(interviews.at(-1).args, { transcript: [], message: 'Again' });
  assert.deepEqual(errors, []);
  await context.close();
});

test('header tools: monitors with cache and icons, details drawer, removal from the header and the rail', async ({ browser, url }) => {
  const { page, context, errors } = await openPage(browser, url, {
    answers: signedIn({ projects_remove: { value: null } }),
    storage: { 'tavlo.rail.pinnedProjects': JSON.stringify(['p-helio']) },
  });
  const icons = [];
  await context.route('https://icons.duckduckgo.com/**', (route) => {
    icons.push(route.request().url());
    return route.fulfill({ status: 200, contentType: 'image/png', body: Buffer.from(ICON_PNG, 'base64') });
  });
  const rail = page.getByRole('navigation', { name: 'Primary' });
  await rail.getByRole('button', { name: 'Northwind Logistics NWL' }).click();
  const bell = page.getByRole('button', { name: 'Monitors — new activity' });
  await bell.click();
  await page.getByText('Northwind opened a second cold-chain hub in Malmö.').waitFor();
  const contents = await page.locator('[data-slot=popover-content] article').allTextContents();
  assert.equal(contents.length, 3);
  assert.match(contents[0], /^2026-12-12/);
  assert.match(contents[1], /^2026-12-03/);
  await page.locator('[data-slot=popover-content] img').first().waitFor();
  await page.waitForFunction(() => Array.from(document.images).every((img) => img.complete));
  await shoot(page, 'monitors');
  assert.deepEqual(icons.sort(), [
    'https://icons.duckduckgo.com/ip3/not%20a%20url.ico',
    'https://icons.duckduckgo.com/ip3/press.northwind.example.ico',
  ]);
  await page.getByRole('link', { name: 'Northwind opened a second cold-chain hub in Malmö.' }).click();
  assert.deepEqual((await calls(page)).filter((c) => c.cmd === 'open_external').map((c) => c.args.url), [
    'https://news.example/northwind-malmo',
  ]);
  await page.keyboard.press('Escape');
  await page.getByRole('button', { name: 'Monitors', exact: true }).waitFor();
  const cached = await page.evaluate(() => JSON.parse(localStorage.getItem('tavlo.monitors.p-north')));
  assert.equal(cached.length, 2); // the monitor still being created is not cached
  assert.equal(await page.evaluate(() => localStorage.getItem('tavlo.monitors.seen.p-north')), 'ev-1');

  await page.getByRole('button', { name: 'Project details' }).click();
  const drawer = page.getByRole('dialog', { name: 'Northwind Logistics' });
  await drawer.getByText('Everything held for this project.').waitFor();
  await drawer.getByText('Confirmed against public registers').waitFor();
  await drawer.getByText('Ready', { exact: true }).waitFor();
  await page.waitForTimeout(400); // the drawer slides in
  await shoot(page, 'details');
  await page.keyboard.press('Escape');
  await drawer.waitFor({ state: 'detached' });

  // Removal from the rail's options of another project, which is pinned.
  await rail.getByRole('button', { name: 'Helio Grid Storage options' }).click();
  await page.getByRole('menuitem', { name: 'Delete' }).click();
  const confirm = page.getByRole('alertdialog', { name: 'Remove Helio Grid Storage?' });
  await confirm.waitFor();
  await expectAccessible(page, 'project removal confirmation from the rail');
  await confirm.getByRole('button', { name: 'Remove project' }).click();
  await confirm.waitFor({ state: 'detached' });
  const pins = () => page.evaluate(() => JSON.parse(localStorage.getItem('tavlo.rail.pinnedProjects')));
  assert.deepEqual(await pins(), []);

  // Removal from the header: a failure keeps the dialog with its text; the next opening starts clean.
  await setAnswer(page, 'projects_remove', { error: 'request failed: offline' });
  await page.getByRole('button', { name: 'Remove project' }).click();
  const header = page.getByRole('alertdialog', { name: 'Remove Northwind Logistics?' });
  await header.getByRole('button', { name: 'Remove project' }).click();
  await header.getByText('request failed: offline').waitFor();
  await shoot(page, 'remove-failed');
  await header.getByRole('button', { name: 'Keep it' }).click();
  await page.getByRole('button', { name: 'Remove project' }).click();
  await header.waitFor();
  assert.equal(await header.getByText('request failed: offline').count(), 0);
  await setAnswer(page, 'projects_remove', { value: null });
  await setAnswer(page, 'projects_list', { value: { items: [PROJECTS[2]] } });
  await header.getByRole('button', { name: 'Remove project' }).click();
  await page.getByRole('heading', { name: 'Projects' }).waitFor();
  // The list that served the open project loads again and no longer shows it.
  await page.waitForFunction(() => document.querySelectorAll('.wl-row').length === 1);
  assert.deepEqual(await page.locator('.wl-name').allTextContents(), [PROJECTS[2].name]);
  const removed = (await calls(page)).filter((c) => c.cmd === 'projects_remove').map((c) => c.args.uuid);
  assert.deepEqual(removed, ['p-helio', 'p-north', 'p-north']);
  assert.deepEqual(errors, []);
  await context.close();
});
