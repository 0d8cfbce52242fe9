// Research through the frame: a project's research panel, the catalogue, a run with a selection gate,
// the comparable review and its confirmation, then a finished report with a citation's preview
// (light and dark screenshots).
import { expectAccessible } from './axe.mjs';
import assert from 'node:assert/strict';
import { calls, EMPTY_WORKSPACE_ANSWERS, openPage, results, setAnswer, SIGNED_IN, SIGNED_IN_ANSWERS, test } from './harness.mjs';

const PROJECT = { uuid: 'p1', name: 'Northwind Logistics', subjectKind: 'company', primaryEntity: { listing: { ticker: 'NWL' } } };

const PROFILE_ITEM = {
  uuid: 'r-profile',
  cuid: 'pp-1',
  sku: 'company-profile',
  name: 'Company profile',
  focus: 'Business model and recent results',
  status: 'complete',
  summaryStatus: 'done',
  indexState: 'indexed',
};
const PEERS_RUNNING = { uuid: 'r-peers', cuid: 'pp-2', sku: 'peer-comparison', name: 'Peer comparison', status: 'running', providerStatus: 'queued', hasComparables: true };
const PEERS_WAITING = { ...PEERS_RUNNING, status: 'awaiting_selection', providerStatus: 'done' };
const PEERS_CONFIRMED = { ...PEERS_RUNNING, providerStatus: 'running' };

const CATALOGUE = [
  {
    cuid: 'cat-profile', sku: 'company-profile', name: 'Company profile', type: 'research', fromCents: 4900, variablePrice: false,
    description: 'Who the company is, how it makes money and how it has done lately, from filings and registers.',
    orderable: true, isPublic: true, isRegistryAnchored: true, anchorKind: 'company', stages: ['Registers', 'Filings', 'Summary'], entryFields: [],
  },
  {
    cuid: 'cat-market', sku: 'market-scan', name: 'Market scan', type: 'research', fromCents: 4950, variablePrice: false,
    description: 'Size, growth and the main players of one market, from statistics offices and trade press.',
    orderable: true, isPublic: true, anchorKind: 'topic', stages: [], entryFields: [{ name: 'subject', required: true, description: 'The market to size' }],
  },
  {
    cuid: 'cat-peers', sku: 'peer-comparison', name: 'Peer comparison', type: 'analyst', fromCents: 9900, variablePrice: true,
    description: 'Builds a set of comparable companies, lets you review it, then researches each one.',
    orderable: true, isPublic: true, anchorKind: 'company',
    stages: [{ name: 'Candidate set', type: 'gate' }, { name: 'Per-company research', type: 'fan-out' }],
    entryFields: [{ name: 'market', required: true, description: 'The market the peers compete in' }],
  },
  {
    cuid: 'cat-credit', sku: 'credit-analyst', name: 'Credit analyst', type: 'analyst', fromCents: null,
    description: "An analyst's read of the balance sheet and covenants.", orderable: false, blockedReason: 'Coming in January', isPublic: false, stages: [], entryFields: [],
  },
];

const SUMMARY = [
  '**Company profile** draws on the company’s filings, the Swedish companies register and the trade press.',
  '',
  '- Revenue grew 11% year on year to SEK 4.2bn [1 – Annual report 2025](https://www.northwind.example/ir/annual-report).',
  '- The Jönköping hub doubled cold-chain capacity [2 – Nordic Logistics Review](https://logistics-review.example/cold-chain).',
  '- The register lists 1,240 employees [3 – Company database](https://registry.example/northwind).',
].join('\n');

const PROFILE_REPORT = {
  uuid: 'r-profile',
  name: 'Company profile',
  status: 'complete',
  auditStatus: 'complete',
  markdown: SUMMARY,
  research: '## Business\n\nContract logistics for retail and pharma [1 – Annual report 2025](https://www.northwind.example/ir/annual-report).',
  audit: { model: 'auditor-2', document: 'Every figure traces to the research.' },
  entityFacts: { available: true, provider: 'registry', source: 'Bolagsverket', fields: { legalName: 'Northwind Logistics AB', employees: '1,240' } },
};

const PEERS_REPORT = {
  uuid: 'r-peers',
  name: 'Peer comparison',
  status: 'running',
  comparables: [
    { itemIndex: 0, name: 'Fjord Freight ASA', status: 'completed', summary: 'The closest peer by revenue mix.', auditStatus: 'complete' },
    { itemIndex: 1, name: 'Baltic Cold Chain Oy', status: 'running', auditStatus: 'pending' },
    { itemIndex: 2, name: 'Posti Group', status: 'failed', auditStatus: 'failed' },
  ],
};

const PREVIEW = {
  url: 'https://www.northwind.example/ir/annual-report',
  host: 'northwind.example',
  title: 'Northwind Logistics — Annual report 2025',
  description: 'Revenue grew 11% to SEK 4.2bn; cold chain was the fastest-growing segment.',
  site_name: 'Northwind Investor Relations',
  note: null,
};

function answers() {
  return {
    ...SIGNED_IN_ANSWERS,
    ...EMPTY_WORKSPACE_ANSWERS,
    auth_status: { value: SIGNED_IN },
    projects_list: { value: { items: [PROJECT] } },
    // research
    project_reports: { value: { items: [PROFILE_ITEM] } },
    project_products: { value: { products: [{ cuid: 'pp-1', sku: 'company-profile', name: 'Company profile', status: 'completed', reportUuid: 'r-profile' }] } },
    catalogue_list: { value: { products: CATALOGUE }, delayMs: 150 },
    project_run_preflight: {
      value: {
        orderable: true,
        hasSelectionGate: true,
        fields: [
          { name: 'business', required: true, resolved: true, value: 'Northwind Logistics', description: 'The company researched' },
          { name: 'market', required: true, resolved: false, value: '', description: 'The market the peers compete in' },
          { name: 'focus', required: false, resolved: false, value: '', description: 'Optional: what the comparison should weigh' },
        ],
      },
    },
    project_product_add: { value: { product: {} } },
    project_run: { value: { ok: true, products: [{ sku: 'peer-comparison', status: 'running', reportUuid: 'r-peers' }] } },
    project_run_gate: {
      value: {
        candidates: [
          { name: 'Fjord Freight ASA', directness: 'direct', basisForInclusion: 'Same segments, similar size, Nordic footprint.' },
          { name: 'Baltic Cold Chain Oy', directness: 'adjacent', basisForInclusion: 'Cold chain only, overlapping customers.' },
          { name: 'Nordic Parcel Group', directness: 'partial', basisForInclusion: 'Shares the road-freight network, not the warehouses.' },
        ],
        exclusions: [{ name: 'Global Parcel Corp', reason: 'Ten times larger, parcel-led.' }],
        coverageNote: 'Private peers with no filings were left out.',
        listIsPartial: false,
      },
    },
    validate_fan_out_candidate: { value: { ok: true, name: 'Posti Group', domain: 'posti.example', whatTheyDo: 'Finnish postal and logistics group.' }, delayMs: 100 },
    project_run_confirm: { value: { ok: true, products: [{ sku: 'peer-comparison', status: 'running', reportUuid: 'r-peers' }] } },
    project_report: { value: PROFILE_REPORT },
    link_preview: { value: PREVIEW, delayMs: 150 },
    open_external: { value: null },
  };
}

// By its element, not its role: an open dialog hides the rest of the page from the accessibility tree.
const researchPanel = (page) => page.locator('section[data-slot="research-panel"]');
const reportCalls = async (page) => (await calls(page)).filter((c) => c.cmd === 'project_reports').length;

async function openProject(page) {
  await page.getByRole('navigation', { name: 'Primary' }).getByRole('button', { name: /Northwind Logistics/ }).first().click();
  await researchPanel(page).getByText('Company profile').waitFor();
}

async function switchTheme(page, theme) {
  await page.getByRole('button', { name: /Ada Lovelace/ }).click();
  await page.getByRole('menuitemradio', { name: theme }).click();
  await page.keyboard.press('Escape');
}

test('research: catalogue → run → gate → review → confirm → report with a citation preview (light and dark)', async ({ browser, url }) => {
  const { page, context, errors } = await openPage(browser, url, { answers: answers() });
  await openProject(page);
  const panel = researchPanel(page);

  // the catalogue, with the project's own product marked
  await panel.getByRole('button', { name: 'Add' }).click();
  const catalogue = page.getByRole('dialog', { name: 'Add research' });
  await catalogue.waitFor();
  await catalogue.getByText('Already run').waitFor();
  await page.screenshot({ path: `${results}/research-catalogue-light.png` });
  await expectAccessible(page, 'catalogue dialog');
  await catalogue.getByRole('tab', { name: /Analysts/ }).click();
  await catalogue.getByText('Coming soon').waitFor();
  await catalogue.getByRole('button', { name: /^Peer comparison/ }).click();
  await catalogue.getByRole('button', { name: 'Continue' }).click();

  // the run dialog: what the service knows, what it needs
  const run = page.getByRole('dialog', { name: 'Compare Northwind Logistics?' });
  await run.getByText('What it will use').waitFor();
  const start = run.getByRole('button', { name: 'Continue' });
  assert.equal(await start.isDisabled(), true, 'a required answer is missing');
  await run.getByLabel('Market').fill('Nordic third-party logistics');
  await page.screenshot({ path: `${results}/research-run-light.png` });
  await expectAccessible(page, 'run dialog');
  await setAnswer(page, 'project_reports', { value: { items: [PROFILE_ITEM, PEERS_RUNNING] } });
  await start.click();
  await page.getByRole('dialog', { name: 'Building the comparable set…' }).waitFor();
  await expectAccessible(page, 'comparable set being built');
  const sent = await calls(page);
  assert.deepEqual(sent.find((c) => c.cmd === 'project_product_add').args, {
    projectUuid: 'p1',
    sku: 'peer-comparison',
    prefill: { market: 'Nordic third-party logistics' },
  });
  await panel.getByText('Queued').waitFor();

  // the gate poll hands over once the set awaits selection
  await setAnswer(page, 'project_reports', { value: { items: [PROFILE_ITEM, PEERS_WAITING] } });
  const review = page.getByRole('dialog', { name: 'Review the comparable set' });
  await review.getByText('Private peers with no filings were left out.').waitFor();
  await review.getByText('Peer comparison will research each company kept below', { exact: false }).waitFor();
  await review.getByRole('checkbox', { name: /Nordic Parcel Group/ }).click();
  await review.getByLabel('Company name').fill('Posti Group');
  await review.getByLabel('Website').fill('posti.example');
  await review.getByLabel('Website').press('Enter');
  await review.getByText('Finnish postal and logistics group.').waitFor();
  await page.screenshot({ path: `${results}/research-review-light.png` });
  await expectAccessible(page, 'comparable review');
  await review.getByRole('button', { name: 'Continue' }).click();

  const confirm = page.getByRole('dialog', { name: 'Ready to run' });
  await confirm.getByText('3 companies').waitFor();
  await expectAccessible(page, 'run confirmation');
  await setAnswer(page, 'project_reports', { value: { items: [PROFILE_ITEM, PEERS_CONFIRMED] } });
  const before = await reportCalls(page);
  await confirm.getByRole('button', { name: 'Run 3 Agents' }).click();
  await confirm.waitFor({ state: 'detached' });
  const confirmCall = (await calls(page)).find((c) => c.cmd === 'project_run_confirm');
  assert.deepEqual(confirmCall.args.included, ['Fjord Freight ASA', 'Baltic Cold Chain Oy']);
  assert.deepEqual(confirmCall.args.added, [{ ok: true, name: 'Posti Group', domain: 'posti.example', whatTheyDo: 'Finnish postal and logistics group.' }]);
  await panel.getByText('Running').waitFor();
  assert.ok((await reportCalls(page)) >= before + 2, 'the confirmation reloads the list directly and through its event');

  // the comparison's companies under its row
  await setAnswer(page, 'project_report', { value: PEERS_REPORT });
  await panel.getByRole('button', { name: 'Show the comparable set' }).click();
  await panel.getByRole('button', { name: 'Fjord Freight ASA', exact: true }).waitFor();
  assert.equal(await panel.getByRole('button', { name: 'Baltic Cold Chain Oy', exact: true }).isDisabled(), true, 'a running company does not open');
  await panel.screenshot({ path: `${results}/research-panel-light.png` });
  await expectAccessible(page, 'research panel with the comparable set');
  await panel.getByRole('button', { name: 'Collapse the comparable set' }).click();
  await setAnswer(page, 'project_report', { value: PROFILE_REPORT });

  // the finished report, and a citation's preview
  await panel.getByRole('button', { name: 'Company profile', exact: true }).click();
  const reader = page.getByRole('tabpanel', { name: 'Summary' });
  await reader.getByText('Revenue grew 11% year on year', { exact: false }).waitFor();
  await reader.locator('a[data-label="Annual report 2025"]').click();
  const preview = page.getByTestId('link-preview');
  await preview.getByText('Reading the page…').waitFor();
  await preview.getByText(PREVIEW.description).waitFor();
  assert.equal(await preview.getByText('northwind.example').count(), 1, 'the host shows without www.');
  await page.screenshot({ path: `${results}/research-report-light.png` });
  await expectAccessible(page, 'report reader with a link preview');

  // a company-database citation explains itself and fetches nothing
  await page.keyboard.press('Escape');
  const previewsBefore = (await calls(page)).filter((c) => c.cmd === 'link_preview').length;
  await reader.locator('a[data-label="Company database"]').click();
  await preview.getByText('Company database record').waitFor();
  assert.equal((await calls(page)).filter((c) => c.cmd === 'link_preview').length, previewsBefore);
  await preview.getByRole('button', { name: 'Show the entity record' }).click();
  await page.getByText('Entity record').waitFor();
  await expectAccessible(page, 'entity record');
  await page.keyboard.press('Escape');
  for (const tab of ['Research', 'Audit', 'Summary']) {
    await page.getByRole('tab', { name: tab }).click();
    await page.getByRole('tabpanel', { name: tab }).waitFor();
    await expectAccessible(page, `report reader: ${tab}`);
  }
  await panel.getByRole('button', { name: 'Remove Company profile' }).click();
  await page.getByRole('alertdialog', { name: 'Remove this research?' }).waitFor();
  await expectAccessible(page, 'research removal confirmation');
  await page.keyboard.press('Escape');
  await page.getByRole('alertdialog').waitFor({ state: 'detached' });

  // dark
  await switchTheme(page, 'Dark');
  await page.getByRole('tab', { name: 'Summary' }).click();
  await reader.locator('a[data-label="Annual report 2025"]').click();
  await preview.getByText(PREVIEW.description).waitFor();
  await page.screenshot({ path: `${results}/research-report-dark.png` });
  await preview.getByRole('button', { name: 'Open in browser' }).click();
  // the running report's list is polled meanwhile, so the open is looked for among the calls, not taken as the last
  await page.waitForFunction(() => window.__fakeBridge.calls.some((c) => c.cmd === 'open_external'));
  const opened = (await calls(page)).filter((c) => c.cmd === 'open_external');
  assert.deepEqual(opened, [{ cmd: 'open_external', args: { url: PREVIEW.url } }]);

  await panel.getByRole('button', { name: 'Add' }).click();
  await catalogue.getByText('Already run').waitFor();
  await page.screenshot({ path: `${results}/research-catalogue-dark.png` });
  await page.keyboard.press('Escape');

  assert.deepEqual(errors, []);
  await context.close();
});
