// Shared pieces of the browser tests: the test list, the page opener with its fake bridge, and the
// sample answers of a signed-in frame. Each feature's tests live in their own <feature>.test.mjs.
import { fileURLToPath } from 'node:url';
import { installFakeBridge } from './fakeBridge.mjs';
import { webkitAvailable } from './webkit.mjs';

export const pageRoot = fileURLToPath(new URL('../..', import.meta.url));
export const dist = `${pageRoot}dist`;
export const results = `${pageRoot}test-results`;

export const SIGNED_OUT = { signedIn: false, expiresAt: null };
export const SIGNED_IN = { signedIn: true, expiresAt: 2000000000 };
export const SIGNED_IN_ANSWERS = {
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

// An account with nothing in it yet: the home's notes and an open project's chat, research, uploads and
// documents load empty, so a test about one part shows the rest as a user would see it.
export const EMPTY_WORKSPACE_ANSWERS = {
  project_chat_history: { value: { turns: [] } },
  project_reports: { value: { items: [] } },
  project_products: { value: { products: [] } },
  documents_list: { value: { documents: [] } },
  artifacts_list: { value: { artifacts: [] } },
  artifact_templates: { value: { templates: [] } },
  project_monitors: { value: { items: [] } },
  reports_active: { value: { items: [] } },
  notes_list: { value: { notes: [] } },
};

// A project chat's history: a question and its cited answer.
export const CHAT_TURNS = [
  { cuid: 't1', role: 'user', content: 'How fast is Northwind growing?', createdAt: '2026-12-12T10:00:00Z', citations: [] },
  {
    cuid: 't2',
    role: 'assistant',
    content: 'Revenue grew **11%** year on year in Q3, helped by the new cold-chain hub in Malmö.',
    createdAt: '2026-12-12T10:00:09Z',
    citations: [{ documentCuid: 'doc-q3', title: 'Interim report Q3 2026', citedText: 'Net sales increased by 11% to SEK 2.1bn.' }],
    recommendedProducts: [],
    suggestedDocument: null,
  },
];

export const tests = [];
export const test = (name, fn) => tests.push({ name, fn });

// A test that cannot run on this machine throws Skip; the runner counts it apart from the passes.
export class Skip extends Error {}
export async function requireWebKit() {
  if (await webkitAvailable()) return;
  throw new Skip('WebKitWebDriver, MiniBrowser or Xvfb is not installed (Debian: webkit2gtk-driver, xvfb)');
}

export async function openPage(browser, url, { answers, storage = {}, colorScheme = 'light' }) {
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

export const calls = (page) => page.evaluate(() => window.__fakeBridge.calls);
export const setAnswer = (page, cmd, answer) => page.evaluate(([c, a]) => (window.__fakeBridge.answers[c] = a), [cmd, answer]);
/** Answers the calls a { held: true } answer keeps waiting, once there is one. */
export const release = (page, cmd) => page.waitForFunction((c) => window.__fakeBridge.release(c) > 0, cmd);
export const emit = (page, event, payload) =>
  page.evaluate(([e, p]) => window.__fakeBridge.emit(e, p), [event, payload]);
export const theme = (page) => page.evaluate(() => document.documentElement.getAttribute('data-theme'));
export const background = (page) => page.evaluate(() => getComputedStyle(document.body).backgroundColor);

