// The project workspace in a real engine: the message scroller's anchoring, spacer and prepend rules,
// the streamed chat with one send for the whole page, and screenshots of the chat, the uploads panel
// mid-upload, the documents panel and a written document (light and dark).
import { expectAccessible } from './axe.mjs';
import assert from 'node:assert/strict';
import { installFakeBridge } from './fakeBridge.mjs';
import { calls, CHAT_TURNS, emit, openPage, release, requireWebKit, results, test } from './harness.mjs';
import { longHistoryAnswers, longHistoryScenario, slowChatAnswers, slowReloadScenario } from './workspace-page/chatScenarios.mjs';
import { anchoringScenario, prependScenario, syntheticWheelUp } from './workspace-page/scrollerScenarios.mjs';
import { withWorkspacePage } from './workspace-page/serve.mjs';
import { openWebKit } from './webkit.mjs';

const frame = () => new Promise((r) => setTimeout(r, 50));
/** Emits native events from inside the page, `gapMs` apart, as a stream would deliver them. */
const emitSeries = (page, events, gapMs) =>
  page.evaluate(
    async ([list, gap]) => {
      for (const [event, payload] of list) {
        window.__fakeBridge.emit(event, payload);
        await new Promise((r) => setTimeout(r, gap));
      }
    },
    [events, gapMs],
  );

// ---- sample answers -------------------------------------------------------------------------


const ANSWER_TEXT =
  'Margins held up well. The **EBIT margin** was 6.4% in the quarter, flat on last year despite the opening costs of the Malmö hub.\n\n- Net sales: SEK 2.1bn (+11%)\n- Cold-chain share of sales: 18%\n- Guidance for 2027: *unchanged*';
const CITATIONS = [
  { documentCuid: 'doc-q3', title: 'Interim report Q3 2026', citedText: 'EBIT margin 6.4% (6.5%).' },
  { documentCuid: 'doc-q3', title: 'Interim report Q3 2026', citedText: 'Start-up costs of SEK 14m for the Malmö hub.' },
  { documentCuid: null, title: 'Company profile <Northwind>', citedText: 'Cold chain is **18%** of group sales.' },
];
const ANSWER_TURN = {
  cuid: 't4',
  role: 'assistant',
  content: ANSWER_TEXT,
  createdAt: new Date().toISOString(),
  citations: CITATIONS,
  recommendedProducts: [{ sku: 'peer-comparison', name: 'Peer comparison', focus: 'Margins against Nordic logistics peers' }],
  suggestedDocument: { templateSku: 'investment-memo', templateName: 'Investment memo', context: 'Margins story' },
};
const USER_TURN = { cuid: 't3', role: 'user', content: 'Did margins hold up?', createdAt: new Date().toISOString(), citations: [] };

const DOCUMENTS = [
  {
    cuid: 'doc-q3',
    name: 'northwind-q3-2026.pdf',
    displayName: 'Interim report Q3 2026',
    processingStatus: 'completed',
    indexedAt: '2026-12-01T12:03:00Z',
    createdAt: '2026-12-01T12:00:00Z',
    uploadedBy: 'ada@example.com',
    fileSize: 1843200,
    mimeType: 'application/pdf',
  },
  { cuid: 'doc-cmd', name: 'capital-markets-day-2026-final-version-with-appendix.pptx', processingStatus: 'completed', createdAt: '2026-12-16T08:30:00Z' },
  { cuid: 'doc-new', name: 'board-minutes.docx', processingStatus: 'in_progress', createdAt: '2026-12-17T08:30:00Z' },
  { cuid: 'doc-bad', name: 'scan.tiff', status: 'error', processingStatus: 'failed', processingError: 'The file holds no readable text.' },
];

const ARTIFACT = {
  cuid: 'art-1',
  title: 'Northwind investment memo',
  status: 'briefing',
  showCitations: true,
  markdown: null,
  sections: [
    { key: 'thesis', title: 'Thesis', status: 'done', markdown: 'Steady growth with a **cold-chain** kicker.', citations: [{ title: 'Interim report Q3 2026' }, { title: 'Interim report Q3 2026' }] },
    { key: 'the-business', title: 'The business', status: 'pending', markdown: null, citations: [] },
    { key: 'financials', title: 'Financials', status: 'thin', gapNote: 'coverage_low', markdown: 'Net sales SEK 2.1bn in Q3.', citations: [{ title: 'Company profile' }] },
    { key: 'risks', title: 'Risks', status: 'failed', errorMessage: null, markdown: null, citations: [] },
  ],
};

const ARTIFACTS = [
  { cuid: 'art-1', title: 'Northwind investment memo', status: 'briefing' },
  { cuid: 'art-2', title: 'One-pager for the credit committee', status: 'partial', generatedAt: new Date().toISOString() },
  { cuid: 'art-3', title: 'Peer review', status: 'failed', failureReason: 'No finished research to write from.' },
  { cuid: 'art-4', title: 'Board brief', status: 'generating' },
];

function answers() {
  return {
    project_chat_history: { value: { turns: CHAT_TURNS } },
    project_products: { value: { products: [] } },
    project_reports: { value: { items: [{ uuid: 'r1', sku: 'company-profile', name: 'Company profile', status: 'complete' }] } },
    documents_list: { value: { documents: DOCUMENTS } },
    artifacts_list: { value: { artifacts: ARTIFACTS } },
    artifact_get: { value: { artifact: ARTIFACT } },
    artifact_brief_history: {
      value: {
        opener: 'What should this memo help you decide?',
        turns: [
          { cuid: 'b1', role: 'assistant', content: 'What should this memo help you decide?' },
          { cuid: 'b2', role: 'user', content: 'Whether to build a position before the capital markets day.' },
        ],
      },
    },
    artifact_brief: {
      value: {
        complete: true,
        sections: [{}, {}, {}, {}],
        suggestions: [{ sku: 'peer-comparison', name: 'Peer comparison', why: 'The risks section has no peer data.', orderable: true }],
      },
    },
    artifact_generate: { pending: true },
    artifact_templates: { value: { templates: [] } },
  };
}

async function openWorkspace(browser, url, colorScheme = 'light', extra = {}) {
  const opened = await openPage(browser, `${url}?view=workspace`, { answers: { ...answers(), ...extra }, colorScheme });
  await opened.page.getByText('Revenue grew').waitFor();
  return opened;
}

// ---- the message scroller -------------------------------------------------------------------

const openScroller = async (browser, url, messages) => {
  const opened = await openPage(browser, `${url}?view=scroller&messages=${messages}`, { answers: {} });
  await opened.page.locator('[data-message-id]').first().waitFor();
  return opened;
};

test('message scroller (Chromium): a sent turn anchors below the peek, the spacer shrinks as the answer grows, then it follows', async ({ browser }) =>
  withWorkspacePage(async (url) => {
    const { page, context, errors } = await openScroller(browser, url, 30);
    await anchoringScenario((fn, arg) => page.evaluate(fn, arg));
    assert.deepEqual(errors, []);
    await page.screenshot({ path: `${results}/workspace-scroller-light.png` });
    await context.close();
  }));

test('message scroller (Chromium): prepending history keeps the reading position; a hand scroll stops following', async ({ browser }) =>
  withWorkspacePage(async (url) => {
    const { page, context, errors } = await openScroller(browser, url, 40);
    const evaluate = (fn, arg) => page.evaluate(fn, arg);
    await prependScenario(evaluate, async () => {
      await page.mouse.move(640, 400);
      await page.mouse.wheel(0, -900);
    });
    assert.deepEqual(errors, []);
    await context.close();
  }));

test('message scroller (WebKitGTK through WebKitWebDriver): anchoring, spacer and prepend', async () => {
  await requireWebKit();
  await withWorkspacePage(async (url) => {
    for (const [messages, scenario] of [
      [30, (evaluate) => anchoringScenario(evaluate)],
      [40, (evaluate) => prependScenario(evaluate, syntheticWheelUp(evaluate))],
    ]) {
      const { session, close } = await openWebKit();
      try {
        await session.setWindow({ width: 1280, height: 800 });
        await session.goto(`${url}?view=scroller&messages=${messages}`);
        const evaluate = (fn, arg) => session.run(`return (${fn.toString()})(arguments[0]);`, arg ?? null);
        for (let i = 0; !(await evaluate(() => document.querySelectorAll('[data-message-id]').length > 0)); i += 1) {
          if (i > 100) throw new Error('the scroller page did not load in WebKitGTK');
          await new Promise((r) => setTimeout(r, 100));
        }
        await scenario(evaluate);
      } finally {
        await close();
      }
    }
  });
});

// ---- the chat -------------------------------------------------------------------------------

async function streamAnswer(page, { screenshot } = {}) {
  await emit(page, 'project:chat-retrieval', { passages: 6, documents: 2 });
  await page.getByText('Found 6 passages — writing it up…').waitFor();
  const events = [
    ...ANSWER_TEXT.split(/(?<= )/).map((text) => ['project:chat-delta', { text }]),
    ...CITATIONS.map((citation) => ['project:chat-citation', { citation }]),
  ];
  await emitSeries(page, events, 10);
  await page.locator('[data-slot=pending-answer]').getByText('Guidance for 2027').waitFor();
  if (screenshot) await page.screenshot({ path: screenshot });
}

for (const scheme of ['light', 'dark']) {
  test(`chat: a streamed cited answer (${scheme})`, async ({ browser }) =>
    withWorkspacePage(async (url) => {
      const { page, context, errors } = await openWorkspace(browser, url, scheme, {
        project_chat: { value: { turn: ANSWER_TURN }, held: true },
        project_chat_history: { sequence: [{ value: { turns: CHAT_TURNS } }, { value: { turns: [...CHAT_TURNS, USER_TURN, ANSWER_TURN] } }] },
      });
      const composer = page.getByRole('textbox', { name: 'Message' });
      await composer.fill('  Did margins hold up?  ');
      await composer.press('Enter');
      await page.getByText('Digging through Northwind Logistics').waitFor();
      await streamAnswer(page, { screenshot: `${results}/workspace-chat-streaming-${scheme}.png` });
      await release(page, 'project_chat');
      await page.getByRole('button', { name: 'Configure Agent' }).waitFor();
      if (scheme === 'light') await expectAccessible(page, 'workspace with a streamed answer');
      const sent = (await calls(page)).find((c) => c.cmd === 'project_chat');
      assert.deepEqual(sent.args, { projectUuid: 'p1', message: 'Did margins hold up?' });
      // Two passages of one document make one chip with a count; a hostile title stays text.
      await page.getByRole('button', { name: /Interim report Q3 2026 2/ }).last().click();
      await page.getByText('2 passages').waitFor();
      // The picture before the accessibility check, which leaves the page's colour transitions half-way.
      await page.screenshot({ path: `${results}/workspace-chat-${scheme}.png` });
      if (scheme === 'light') await expectAccessible(page, 'chat answer with its sources popover');
      assert.equal(await page.getByText('Company profile <Northwind>').count(), 1);
      assert.deepEqual(errors, []);
      await context.close();
    }));
}

test('chat: events outside a send change nothing; a project switch mid-send keeps the answer in its own project', async ({ browser }) =>
  withWorkspacePage(async (url) => {
    const { page, context, errors } = await openWorkspace(browser, url, 'light', {
      project_chat: { value: { turn: ANSWER_TURN }, held: true },
    });
    await emit(page, 'project:chat-delta', { text: 'STRAY WORDS' });
    await frame();
    assert.equal(await page.getByText('STRAY WORDS').count(), 0);

    const composer = page.getByRole('textbox', { name: 'Message' });
    await composer.fill('Did margins hold up?');
    await composer.press('Enter');
    await emit(page, 'project:chat-delta', { text: 'First project words. ' });
    await page.getByText('First project words.').waitFor();

    await page.evaluate(() => window.__showProject(1));
    await page.getByRole('textbox', { name: 'Message' }).and(page.getByPlaceholder('Ask about Globex Holdings…')).waitFor();
    assert.equal(await page.getByText('First project words.').count(), 0, 'the pending answer stays with its project');
    assert.ok(await page.getByRole('textbox', { name: 'Message' }).isDisabled(), 'the other project cannot send meanwhile');
    await page.locator('[data-slot=composer-busy]').waitFor();
    await emit(page, 'project:chat-delta', { text: 'More words. ' });
    assert.equal(await page.getByText('More words.').count(), 0);

    await page.evaluate(() => window.__showProject(0));
    await page.getByText('First project words. More words.').waitFor();
    await release(page, 'project_chat');
    await page.waitForFunction(() => !document.querySelector('[data-slot=pending-answer]'));
    assert.ok(await page.getByRole('textbox', { name: 'Message' }).isEnabled());
    assert.equal((await calls(page)).filter((c) => c.cmd === 'project_chat').length, 1);
    assert.deepEqual(errors, []);
    await context.close();
  }));

/** Runs a chat scenario on the workspace page in WebKitGTK (MiniBrowser through WebKitWebDriver). */
async function inWebKitWorkspace(answers, scenario) {
  await requireWebKit();
  await withWorkspacePage(async (url) => {
    const { session, close } = await openWebKit();
    try {
      await session.setWindow({ width: 1280, height: 800 });
      await session.goto(`${url}?view=workspace&awaitBridge`);
      await session.run(`(${installFakeBridge})(arguments[0])`, answers);
      await scenario((fn, arg) => session.run(`return (${fn.toString()})(arguments[0]);`, arg ?? null));
    } finally {
      await close();
    }
  });
}

// The end of a send when the history reload is slower than the stream, in both engines.
test('chat (Chromium): a reload slower than the stream keeps the answer, the view and a second question', async ({ browser }) =>
  withWorkspacePage(async (url) => {
    const { page, context, errors } = await openPage(browser, `${url}?view=workspace`, { answers: slowChatAnswers() });
    await slowReloadScenario((fn, arg) => page.evaluate(fn, arg));
    await page.screenshot({ path: `${results}/workspace-chat-two-questions.png` });
    assert.deepEqual(errors, []);
    await context.close();
  }));

test('chat (WebKitGTK through WebKitWebDriver): a reload slower than the stream keeps the answer, the view and a second question', () =>
  inWebKitWorkspace(slowChatAnswers(), slowReloadScenario));

// A long history shows its newest turns first; the earlier ones come in above without moving the view.
test('chat (Chromium): a 500-turn history opens at its end and stays put while the earlier turns come in', async ({ browser }) =>
  withWorkspacePage(async (url) => {
    const { page, context, errors } = await openPage(browser, `${url}?view=workspace`, { answers: longHistoryAnswers() });
    await longHistoryScenario((fn, arg) => page.evaluate(fn, arg));
    assert.deepEqual(errors, []);
    await context.close();
  }));

test('chat (WebKitGTK through WebKitWebDriver): a 500-turn history opens at its end and stays put while the earlier turns come in', () =>
  inWebKitWorkspace(longHistoryAnswers(), longHistoryScenario));

// ---- uploads, documents and the artifact -----------------------------------------------------

for (const scheme of ['light', 'dark']) {
  test(`uploads mid-upload, documents panel and a written document (${scheme})`, async ({ browser }) =>
    withWorkspacePage(async (url) => {
      const { page, context, errors } = await openWorkspace(browser, url, scheme, {
        'plugin:dialog|open': { value: ['/home/ada/board-pack.pdf', '/home/ada/notes.txt', '/home/ada/model.xlsx'] },
        documents_upload: { pending: true },
      });
      await page.getByText('Interim report Q3 2026').first().waitFor();
      await page.getByRole('button', { name: 'Add', exact: true }).click();
      const progress = (phase, index) => ({
        path: '/home/ada/x',
        name: ['board-pack.pdf', 'notes.txt', 'model.xlsx'][index],
        phase,
        index,
        total: 3,
        error: null,
        document: null,
      });
      await emit(page, 'document:upload-progress', progress('reading', 0));
      await page.getByText('Reading board-pack.pdf (1/3)').waitFor();
      await emit(page, 'document:upload-progress', progress('done', 0));
      await emit(page, 'document:upload-progress', progress('uploading', 1));
      await page.getByText('Uploading notes.txt (2/3)').waitFor();
      await page.getByText('Written, with gaps').waitFor();
      await page.screenshot({ path: `${results}/workspace-uploads-${scheme}.png` });
      if (scheme === 'light') await expectAccessible(page, 'uploads mid-upload');
      if (scheme === 'light') {
        await page.getByRole('button', { name: 'Remove board-minutes.docx' }).click();
        await page.getByRole('alertdialog', { name: 'Remove this document?' }).waitFor();
        await expectAccessible(page, 'document removal confirmation');
        await page.keyboard.press('Escape');
        await page.getByRole('alertdialog').waitFor({ state: 'detached' });
      }

      // The documents panel with a row's actions showing, and what a document was asked to cover.
      await page.getByText('One-pager for the credit committee').hover();
      await page.getByRole('button', { name: 'What "One-pager for the credit committee" was asked to cover' }).click();
      await page.getByText('Whether to build a position before the capital markets day.').waitFor();
      await page.screenshot({ path: `${results}/workspace-documents-${scheme}.png` });
      if (scheme === 'light') await expectAccessible(page, 'documents panel with a document brief');
      await page.keyboard.press('Escape');

      // The written document: open it, write it, and show the stream.
      await page.getByText('Northwind investment memo').click();
      await page.getByText('Whether to build a position').waitFor();
      await page.getByRole('button', { name: 'Write it' }).waitFor({ state: 'detached' });
      const box = page.getByRole('textbox', { name: 'Message' });
      await box.fill('Keep it to two pages.');
      await box.press('Enter');
      await page.getByText('Ready to write — 4 sections. You can keep talking to change it first.').waitFor();
      await page.getByRole('button', { name: 'Write it' }).click();
      await page.getByText('Writing', { exact: true }).waitFor();
      await emit(page, 'artifact:progress', { event: 'section', key: 'the-business', artifactCuid: 'art-1' });
      for (const word of 'Fourteen **warehouses** in four countries, with cold chain in two of them.'.split(/(?<= )/))
        await emit(page, 'artifact:progress', { event: 'delta', key: 'the-business', markdown: word, artifactCuid: 'art-1' });
      await emit(page, 'artifact:progress', { event: 'delta', key: 'the-business', markdown: 'OTHER', artifactCuid: 'art-9' });
      await page.getByText('in two of them.').waitFor();
      assert.equal(await page.getByText('OTHER').count(), 0);
      assert.equal(await page.locator('[data-slot=section-source-chips]').first().locator('span').count(), 1);
      await page.getByText('This section could not be written.').waitFor();
      await page.screenshot({ path: `${results}/workspace-artifact-${scheme}.png` });
      if (scheme === 'light') await expectAccessible(page, 'a written document');
      const generate = (await calls(page)).find((c) => c.cmd === 'artifact_generate');
      assert.deepEqual(generate.args, { projectUuid: 'p1', cuid: 'art-1' });
      assert.deepEqual(errors, []);
      await context.close();
    }));
}
