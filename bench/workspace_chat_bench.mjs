// Prints the project chat's figures in headless Chromium and in WebKitGTK (the engines of the
// scroller's browser tests), each beside a reference measured in the same run, as medians of rounds
// in which every measurement of the round runs once, one after the other; nothing is asserted.
//   - a 500-turn history of real answers (Markdown, tables, citations): time from showing it to the
//     first painted frame holding its last turn, and to the frame holding all of them (the chat renders
//     the newest turns first), in the project chat against the same turns converted by the same
//     pipeline into a plain scrolling list;
//   - a 20,000-token answer of real text streamed into the chat (40 tokens every 10 ms): frames that
//     took more than 1.5 frame times, from the first delta to the last rendering of the answer, against
//     the same tokens appended as paragraphs to a plain box (the floor) and an idle page;
//   - Enter to the first words of an answer on screen with a 50-turn history, beyond their time on
//     the wire: Enter to the chat call, plus the first delta to the frame that shows it.
// Usage: node bench/workspace_chat_bench.mjs [rounds]   (after scripts/setup.sh; CHROMIUM overrides
// /usr/bin/chromium; at least 7 rounds)
import { createRequire } from 'node:module';

const page = new URL('../page/', import.meta.url);
const playwright = await import(createRequire(new URL('package.json', page)).resolve('playwright-core'));
const chromium = playwright.chromium ?? playwright.default.chromium;
const { openPage } = await import(new URL('tests/browser/harness.mjs', page).href);
const { withWorkspacePage } = await import(new URL('tests/browser/workspace-page/serve.mjs', page).href);
const { openWebKit, webkitAvailable } = await import(new URL('tests/browser/webkit.mjs', page).href);
const { installFakeBridge } = await import(new URL('tests/browser/fakeBridge.mjs', page).href);

const ROUNDS = Math.max(7, Number(process.argv[2] ?? 7));
const TOKENS = 20000;
const BURST = 40;
const HISTORY = 500;
const ENTER_HISTORY = 50;
const WIRE_MS = 60; // the stand-in wire: the first delta this long after the call
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const ANSWERS = {
  project_chat_history: { value: { turns: [] } },
  project_products: { value: { products: [] } },
  project_reports: { value: { items: [] } },
  documents_list: { value: { documents: [] } },
  artifacts_list: { value: { artifacts: [] } },
  project_chat: { pending: true },
};

// ---- what runs inside the page (both engines) ------------------------------------------------------

// Streams real tokens into the chat ("chat"), appends them as paragraphs to a plain box ("paragraphs"),
// or leaves the page idle for as long ("idle"); counts the long frames meanwhile.
const STREAM = async ([mode, count, burst]) => {
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const tokens = window.__answerTokens(count);
  const frames = [];
  let recording = true;
  let previous = null;
  const tick = (now) => {
    if (previous !== null) frames.push([previous, now]);
    previous = now;
    if (recording) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  let lastRender = null;
  let box = null;
  let paragraph = null;
  if (mode === 'chat') {
    new MutationObserver(() => (lastRender = performance.now())).observe(document.body, {
      childList: true,
      subtree: true,
      characterData: true,
    });
  } else if (mode === 'paragraphs') {
    box = document.createElement('div');
    box.className = 'md';
    box.style.cssText = 'position:fixed;inset:0;overflow:auto;margin:0;padding:16px;background:var(--background, white)';
    document.body.append(box);
  }
  await sleep(200);
  const first = performance.now();
  for (let i = 0; i < tokens.length; i += burst) {
    for (let j = i; j < Math.min(tokens.length, i + burst); j += 1) {
      const text = tokens[j];
      if (mode === 'chat') window.__fakeBridge.emit('project:chat-delta', { text });
      else if (mode === 'paragraphs') {
        if (!paragraph || /\n\s*\n/.test(text)) box.append((paragraph = document.createElement('p')));
        paragraph.append(text.replace(/^\s*\n\s*\n/, ''));
      }
    }
    if (box) {
      box.scrollTop = box.scrollHeight;
      lastRender = performance.now();
    }
    await sleep(10);
  }
  const streamed = performance.now();
  if (mode === 'chat') while (performance.now() - (lastRender ?? streamed) < 400) await sleep(50);
  const end = mode === 'chat' ? Math.max(lastRender ?? streamed, streamed) : streamed;
  await sleep(50);
  recording = false;
  const budget = 1000 / 60;
  const counted = frames.filter(([, at]) => at > first && at <= end);
  return {
    seconds: (end - first) / 1000,
    frames: counted.length,
    long: counted.filter(([from, to]) => to - from > budget * 1.5).length,
  };
};

// Presses Enter in the composer; the chat call is answered by a first delta WIRE ms later.
const ENTER = async ([wire]) => {
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const marks = {};
  const bridge = window.__TAVLO_BRIDGE__;
  const invoke = bridge.invoke;
  bridge.invoke = (cmd, args) => {
    if (cmd === 'project_chat') {
      marks.call = performance.now();
      setTimeout(() => {
        marks.delta = performance.now();
        window.__fakeBridge.emit('project:chat-delta', { text: 'First words of the answer' });
      }, wire);
    }
    return invoke.call(bridge, cmd, args);
  };
  const words = new Promise((resolve) => {
    const observer = new MutationObserver(() => {
      if (!document.querySelector('[data-slot=pending-answer] .md')?.textContent?.includes('First words')) return;
      observer.disconnect();
      requestAnimationFrame(() => resolve((marks.painted = performance.now())));
    });
    observer.observe(document.body, { childList: true, subtree: true, characterData: true });
  });
  const box = document.querySelector('textarea[aria-label=Message]');
  Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(box, 'How did margins develop?');
  box.dispatchEvent(new Event('input', { bubbles: true }));
  await sleep(200);
  marks.enter = performance.now();
  box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
  await words;
  return { beforeCall: marks.call - marks.enter, afterEvent: marks.painted - marks.delta };
};

const HISTORY_SHOWN = async () => {
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  await sleep(300); // the page settles after loading
  window.__benchShow();
  for (let i = 0; window.__complete === undefined; i += 1) {
    if (i > 1200) throw new Error('the history was never painted');
    await sleep(50);
  }
  return { first: window.__painted, complete: window.__complete };
};

const lastTurnShown = async ([count]) => {
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  for (let i = 0; !document.querySelector(`[data-message-id="turn-${count - 1}"]`); i += 1) {
    if (i > 1200) throw new Error('the history was never shown');
    await sleep(50);
  }
  await sleep(300);
  return true;
};

// ---- the two engines ---------------------------------------------------------------------------------

/** Runs the page function `f` without holding a driver request open for its whole length (WebDriver
 * gives up on a script after 30 s): started in one call, its result fetched by polling. */
async function inPage(evaluate, f, arg) {
  await evaluate(
    ([source, value]) => {
      window.__benchResult = undefined;
      (0, eval)(`(${source})`)(value).then(
        (result) => (window.__benchResult = { result }),
        (error) => (window.__benchResult = { error: String(error) }),
      );
      return true;
    },
    [f.toString(), arg ?? null],
  );
  for (;;) {
    await new Promise((r) => setTimeout(r, 200));
    const settled = await evaluate(() => window.__benchResult ?? null);
    if (settled?.error) throw new Error(settled.error);
    if (settled) return settled.result;
  }
}

/** Chromium: `fn(evaluate)` on a fresh page at `url` with the fake bridge installed before the page's scripts. */
const chromiumPage = (browser) => async (url, fn) => {
  const { page: tab, context } = await openPage(browser, url, { answers: ANSWERS });
  try {
    return await fn({ evaluate: (f, arg) => tab.evaluate(f, arg), installed: true });
  } finally {
    await context.close();
  }
};

/** WebKitGTK: MiniBrowser through WebDriver, which cannot run a script before the page's own; the fake
 * bridge is installed once the page stands and the view is shown again to pick it up. */
const webkitPage = async (url, fn) => {
  const { session, close } = await openWebKit();
  try {
    await session.setWindow({ width: 1280, height: 800 });
    await session.goto(url);
    const evaluate = (f, arg) => session.run(`return (${f.toString()})(arguments[0]);`, arg ?? null);
    for (let i = 0; !(await evaluate(() => Boolean(document.getElementById('root')?.firstChild))); i += 1) {
      if (i > 600) throw new Error('the page never rendered');
      await new Promise((r) => setTimeout(r, 50));
    }
    await evaluate((source) => (0, eval)(source), `(${installFakeBridge.toString()})(${JSON.stringify(ANSWERS)})`);
    return await fn({ evaluate, installed: false });
  } finally {
    await close();
  }
};

async function round(open, url) {
  const paint = (view) => open(`${url}?view=${view}&history=${HISTORY}`, ({ evaluate }) => inPage(evaluate, HISTORY_SHOWN));
  const workspace = (history, fn) =>
    open(`${url}?view=workspace&history=${history}`, async ({ evaluate, installed }) => {
      if (!installed) await evaluate(() => window.__showProject(1));
      await evaluate(() => new Promise((r) => setTimeout(r, 300)));
      return fn(evaluate);
    });
  const stream = (mode) =>
    workspace(0, async (evaluate) => {
      if (mode === 'chat') {
        await inPage(evaluate, async () => {
          const box = document.querySelector('textarea[aria-label=Message]');
          Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(box, 'Write me a long answer');
          box.dispatchEvent(new Event('input', { bubbles: true }));
          await new Promise((r) => setTimeout(r, 100));
          box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
          for (let i = 0; window.__fakeBridge.listenerCount('project:chat-delta') === 0; i += 1) {
            if (i > 200) throw new Error('the send never listened');
            await new Promise((r) => setTimeout(r, 50));
          }
        });
      }
      return inPage(evaluate, STREAM, [mode, TOKENS, BURST]);
    });
  return {
    chatPaint: await paint('history-chat'),
    plainPaint: await paint('history-plain'),
    chat: await stream('chat'),
    paragraphs: await stream('paragraphs'),
    idle: await stream('idle'),
    enter: await workspace(ENTER_HISTORY, async (evaluate) => {
      await inPage(evaluate, lastTurnShown, [ENTER_HISTORY]);
      return inPage(evaluate, ENTER, [WIRE_MS]);
    }),
  };
}

function print(engine, rounds) {
  const m = (pick) => median(rounds.map(pick));
  const chatPaint = m((r) => r.chatPaint.first);
  const chatComplete = m((r) => r.chatPaint.complete);
  const plainPaint = m((r) => r.plainPaint.first);
  const chatLong = m((r) => r.chat.long);
  const paragraphLong = m((r) => r.paragraphs.long);
  const idleLong = m((r) => r.idle.long);
  const beforeCall = m((r) => r.enter.beforeCall);
  const afterEvent = m((r) => r.enter.afterEvent);
  const overhead = m((r) => r.enter.beforeCall + r.enter.afterEvent);
  console.log(`${engine} (medians of ${rounds.length} rounds):`);
  console.log(
    `  ${HISTORY}-turn history, first painted frame: chat ${chatPaint.toFixed(0)} ms, plain list ${plainPaint.toFixed(0)} ms, ratio ${(chatPaint / plainPaint).toFixed(2)}`,
  );
  console.log(
    `  ${HISTORY}-turn history, every turn in the page and painted: chat ${chatComplete.toFixed(0)} ms, plain list ${plainPaint.toFixed(0)} ms, ratio ${(chatComplete / plainPaint).toFixed(2)}`,
  );
  console.log(
    `  ${TOKENS.toLocaleString('en')}-token answer (${m((r) => r.chat.seconds).toFixed(1)} s, ${m((r) => r.chat.frames)} frames): ${chatLong} long frames;` +
      ` paragraphs appended ${paragraphLong}, idle page ${idleLong}; ratio to paragraphs ${(chatLong / Math.max(1, paragraphLong)).toFixed(1)}`,
  );
  console.log(
    `  Enter to first words with ${ENTER_HISTORY} turns, beyond the wire: +${overhead.toFixed(0)} ms` +
      ` (Enter to call ${beforeCall.toFixed(0)} ms, event to frame ${afterEvent.toFixed(0)} ms)`,
  );
}

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-timer-throttling', '--disable-renderer-backgrounding'],
});
try {
  await withWorkspacePage(async (url) => {
    const withWebKit = await webkitAvailable();
    const results = { chromium: [], webkit: [] };
    for (let i = 0; i < ROUNDS; i += 1) {
      results.chromium.push(await round(chromiumPage(browser), url));
      if (withWebKit) results.webkit.push(await round(webkitPage, url));
      process.stderr.write(`round ${i + 1} of ${ROUNDS} done\n`);
    }
    print('Chromium', results.chromium);
    if (withWebKit) print('WebKitGTK', results.webkit);
    else console.log('WebKitGTK: skipped (WebKitWebDriver, Xvfb or MiniBrowser missing)');
  });
} finally {
  await browser.close();
}
