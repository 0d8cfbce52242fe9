// The accessibility check in WebKitGTK, the engine the app runs in: the frame, a workspace with a cited
// answer and a finished report, in both looks. axe goes in as the body of an execute-script call, as
// it would have to inside the app, whose policy refuses an injected script element.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, symlink, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { axeArguments, axeInPage, axeSource, describeViolations } from './axe.mjs';
import { installFakeBridge } from './fakeBridge.mjs';
import { CHAT_TURNS, dist, EMPTY_WORKSPACE_ANSWERS, requireWebKit, results, SIGNED_IN, SIGNED_IN_ANSWERS, test } from './harness.mjs';
import { serveStatic } from './server.mjs';
import { openWebKit } from './webkit.mjs';

const ANSWERS = {
  ...SIGNED_IN_ANSWERS,
  ...EMPTY_WORKSPACE_ANSWERS,
  auth_status: { value: SIGNED_IN },
  projects_list: { value: { items: [{ uuid: 'p1', name: 'Northwind Logistics', subjectKind: 'company', primaryEntity: { listing: { ticker: 'NWL' } } }] } },
  project_chat_history: { value: { turns: CHAT_TURNS } },
  project_reports: {
    value: { items: [{ uuid: 'r-profile', cuid: 'pp-1', sku: 'company-profile', name: 'Company profile', status: 'complete', summaryStatus: 'done', indexState: 'indexed' }] },
  },
  project_report: {
    value: {
      uuid: 'r-profile',
      name: 'Company profile',
      status: 'complete',
      auditStatus: 'complete',
      markdown: '- Revenue grew 11% to SEK 4.2bn [1 – Annual report 2025](https://www.northwind.example/ir/annual-report).',
      research: '## Business\n\nContract logistics for retail and pharma.',
      audit: { model: 'auditor-2', document: 'Every figure traces to the research.' },
    },
  },
};

// The built page with the fake bridge installed ahead of its module (this copy carries no policy).
async function pageWithBridge() {
  const root = await mkdtemp(join(tmpdir(), 'tavlo-a11y-'));
  const html = await readFile(`${dist}/index.html`, 'utf8');
  const bridge = `<script>(${installFakeBridge})(${JSON.stringify(ANSWERS)})</script>`;
  await writeFile(join(root, 'index.html'), html.replace('<script type="module"', `${bridge}<script type="module"`));
  await symlink(`${dist}/assets`, join(root, 'assets'));
  const server = await serveStatic(root);
  return { url: server.url, close: async () => (await server.close(), await rm(root, { recursive: true, force: true })) };
}

test('accessibility in WebKitGTK: the frame, a workspace with an answer and a report, light and dark; the rail group slides shut and open', async () => {
  await requireWebKit();
  const served = await pageWithBridge();
  const { session, close } = await openWebKit();
  const until = async (what, script) => {
    for (let i = 0; i < 200; i += 1) {
      if (await session.run(script)) return;
      await new Promise((r) => setTimeout(r, 50));
    }
    throw new Error(`timed out waiting for ${what}`);
  };
  const clickOn = async (css, text) => {
    await until(text, `return [...document.querySelectorAll(${JSON.stringify(css)})].some((e) => e.textContent.trim() === ${JSON.stringify(text)})`);
    await session.run(`[...document.querySelectorAll(arguments[0])].find((e) => e.textContent.trim() === arguments[1]).click()`, css, text);
  };
  const failures = [];
  const check = async (label) => {
    for (const look of ['light', 'dark']) {
      await session.run('document.documentElement.setAttribute("data-theme", arguments[0])', look);
      await session.run('return Promise.all(document.getAnimations().filter((a) => a.effect?.getTiming().iterations !== Infinity).map((a) => a.finished.catch(() => undefined)))');
      const violations = await session.run(`${axeSource}\nreturn (${axeInPage})(...arguments);`, ...axeArguments());
      assert.ok(Array.isArray(violations), `axe answered ${JSON.stringify(violations)}`);
      if (violations.length) failures.push(describeViolations(`WebKitGTK: ${label}`, look, violations));
    }
    await writeFile(`${results}/a11y-webkit-${label.replace(/\W+/g, '-')}.png`, await session.screenshot());
    await session.run('document.documentElement.setAttribute("data-theme", "light")');
  };
  try {
    await session.setWindow({ width: 1280, height: 860 });
    await session.goto(served.url);
    await until('the frame', "return document.querySelector('nav[aria-label=Primary] li') !== null");
    await check('frame');

    // The group is hidden once its closing slide has run (the engine's own animation events), and open again.
    const group = "document.querySelector('nav[aria-label=Primary] [data-slot=collapsible-content]')";
    await clickOn('nav[aria-label=Primary] [data-slot=collapsible-trigger]', 'Daily Brief');
    await until('the group hidden', `return ${group}.hidden && ${group}.getAttribute('data-state') === 'closed'`);
    await clickOn('nav[aria-label=Primary] [data-slot=collapsible-trigger]', 'Daily Brief');
    await until('the group shown', `return !${group}.hidden && ${group}.textContent.includes('All Stories')`);

    await clickOn('nav[aria-label=Primary] button', 'Northwind LogisticsNWL');
    await until('the answer', "return document.body.textContent.includes('helped by the new cold-chain hub')");
    await check('workspace with an answer');

    await clickOn('[data-slot=research-panel] button', 'Company profile');
    await until('the report', "return document.querySelector('[role=tabpanel] a[data-citation]') !== null");
    await check('report');
  } finally {
    await close();
    await served.close();
  }
  if (failures.length) throw new Error(failures.join('\n'));
});
