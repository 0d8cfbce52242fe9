// Prints the chat's rendering figures in headless Chromium and in WebKitGTK (the engines of the
// scroller's browser tests), each beside a bare reference measured in the same run; nothing is asserted.
//   - a 500-message history: time from navigation to the first painted frame holding it, in the
//     message scroller against the same blocks in a plain scrolling box;
//   - a 20,000-token answer streamed into the project chat (deltas in bursts every 10 ms): frames
//     dropped while streaming, against the same stream appended to one bare text node on the same page.
// Usage: node bench/workspace_chat_bench.mjs   (after scripts/setup.sh; CHROMIUM overrides /usr/bin/chromium)
import { createRequire } from 'node:module';

const page = new URL('../page/', import.meta.url);
const playwright = await import(createRequire(new URL('package.json', page)).resolve('playwright-core'));
const chromium = playwright.chromium ?? playwright.default.chromium;
const { openPage } = await import(new URL('tests/browser/harness.mjs', page).href);
const { withWorkspacePage } = await import(new URL('tests/browser/workspace-page/serve.mjs', page).href);
const { openWebKit, webkitAvailable } = await import(new URL('tests/browser/webkit.mjs', page).href);
const { installFakeBridge } = await import(new URL('tests/browser/fakeBridge.mjs', page).href);

const TOKENS = 20000;
const BURST = 40;
const RUNS = 3;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function firstPaint(browser, url, view) {
  const times = [];
  for (let i = 0; i < RUNS; i += 1) {
    const { page: tab, context } = await openPage(browser, `${url}?view=${view}&messages=500`, { answers: {} });
    await tab.waitForFunction(() => window.__painted !== undefined, null, { timeout: 60000 });
    times.push(await tab.evaluate(() => window.__painted));
    await context.close();
  }
  return median(times);
}

// Streams the tokens from inside the page and counts long frames meanwhile.
const STREAM = async ([tokens, burst, intoChat]) => {
  const frames = [];
  let streaming = true;
  let last = performance.now();
  const tick = (now) => {
    frames.push(now - last);
    last = now;
    if (streaming) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  const sink = document.createTextNode('');
  if (!intoChat) {
    const box = document.createElement('pre');
    box.style.cssText = 'position:fixed;inset:0;overflow:auto;white-space:pre-wrap;margin:0;background:inherit';
    box.append(sink);
    document.body.append(box);
  }
  const started = performance.now();
  for (let i = 0; i < tokens; i += burst) {
    for (let j = i; j < Math.min(tokens, i + burst); j += 1) {
      const text = j % 60 === 59 ? 'end.\n\n' : `word${j % 97} `;
      if (intoChat) window.__fakeBridge.emit('project:chat-delta', { text });
      else sink.appendData(text);
    }
    await new Promise((r) => setTimeout(r, 10));
  }
  await new Promise((r) => setTimeout(r, 300));
  streaming = false;
  const budget = 1000 / 60;
  return {
    seconds: (performance.now() - started) / 1000,
    frames: frames.length,
    long: frames.filter((f) => f > budget * 1.5).length,
    dropped: Math.round(frames.reduce((sum, f) => sum + Math.max(0, Math.round(f / budget) - 1), 0)),
  };
};

const ANSWERS = {
    project_chat_history: { value: { turns: [] } },
    project_products: { value: { products: [] } },
    project_reports: { value: { items: [] } },
    documents_list: { value: { documents: [] } },
    artifacts_list: { value: { artifacts: [] } },
    project_chat: { pending: true },
};

async function stream(browser, url, intoChat) {
  const { page: tab, context } = await openPage(browser, `${url}?view=workspace`, { answers: ANSWERS });
  await tab.getByRole('textbox', { name: 'Message' }).waitFor();
  if (intoChat) {
    await tab.getByRole('textbox', { name: 'Message' }).fill('Write me a long answer');
    await tab.getByRole('textbox', { name: 'Message' }).press('Enter');
    await tab.waitForFunction(() => window.__fakeBridge.listenerCount('project:chat-delta') > 0);
  }
  const figures = await tab.evaluate(STREAM, [TOKENS, BURST, intoChat]);
  await context.close();
  return figures;
}

// WebKitGTK: the same figures in MiniBrowser. WebDriver cannot run a script before the page's own, so
// the fake bridge is installed once the page stands and the chat is shown again to pick it up.
/** Runs `fn(evaluate)` in a MiniBrowser window at `url`. */
async function withWebKit(url, fn) {
  const { session, close } = await openWebKit();
  try {
    await session.setWindow({ width: 1280, height: 800 });
    await session.goto(url);
    return await fn({ evaluate: (f, arg) => session.run(`return (${f.toString()})(arguments[0]);`, arg ?? null) });
  } finally {
    await close();
  }
}

async function webkitFigures(url) {
  const waitFor = async (evaluate, fn) => {
    for (let i = 0; !(await evaluate(fn)); i += 1) {
      if (i > 600) throw new Error('timed out');
      await new Promise((r) => setTimeout(r, 100));
    }
  };
  const paint = async (view) => {
    const times = [];
    for (let i = 0; i < RUNS; i += 1)
      await withWebKit(`${url}?view=${view}&messages=500`, async ({ evaluate }) => {
        await waitFor(evaluate, () => window.__painted !== undefined);
        times.push(await evaluate(() => window.__painted));
      });
    return median(times);
  };
  const run = (intoChat) =>
    withWebKit(`${url}?view=workspace`, async ({ evaluate }) => {
      await evaluate((source) => (0, eval)(source), `(${installFakeBridge.toString()})(${JSON.stringify(ANSWERS)})`);
      await evaluate(() => window.__showProject(1));
      await evaluate(() => new Promise((r) => setTimeout(r, 300)));
      if (intoChat) {
        await evaluate(() => {
          const box = document.querySelector('textarea[aria-label=Message]');
          const set = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
          set.call(box, 'Write me a long answer');
          box.dispatchEvent(new Event('input', { bubbles: true }));
        });
        await evaluate(() => new Promise((r) => setTimeout(r, 100)));
        await evaluate(() =>
          document.querySelector('textarea[aria-label=Message]').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })),
        );
        await waitFor(evaluate, () => window.__fakeBridge.listenerCount('project:chat-delta') > 0);
      }
      return evaluate(STREAM, [TOKENS, BURST, intoChat]);
    });
  return { scroller: await paint('scroller'), plain: await paint('plain'), chat: await run(true), bare: await run(false) };
}

const print = (engine, { scroller, plain, chat, bare }) => {
  console.log(`${engine}: 500-message history, first painted frame: ${scroller.toFixed(0)} ms (plain box ${plain.toFixed(0)} ms, ratio ${(scroller / plain).toFixed(2)})`);
  console.log(
    `${engine}: 20,000-token streamed answer (${chat.seconds.toFixed(1)} s): ${chat.dropped} frames dropped, ${chat.long} of ${chat.frames} frames over 1.5 budgets` +
      ` (bare text node: ${bare.dropped} dropped, ${bare.long} of ${bare.frames} over; ratio of dropped ${(chat.dropped / Math.max(1, bare.dropped)).toFixed(1)})`,
  );
};

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-timer-throttling', '--disable-renderer-backgrounding'],
});
try {
  await withWorkspacePage(async (url) => {
    print('Chromium', {
      scroller: await firstPaint(browser, url, 'scroller'),
      plain: await firstPaint(browser, url, 'plain'),
      chat: await stream(browser, url, true),
      bare: await stream(browser, url, false),
    });
    if (await webkitAvailable()) print('WebKitGTK', await webkitFigures(url));
    else console.log('WebKitGTK: skipped (WebKitWebDriver, Xvfb or MiniBrowser missing)');
  });
} finally {
  await browser.close();
}
