// The project chat's end of a send on a slow service, written against one `evaluate(fn, arg)` so that it
// runs the same in Chromium (Playwright) and in WebKitGTK (WebKitWebDriver): the real workspace page with
// a fake bridge whose history reload is held past the end of the stream.
import assert from 'node:assert/strict';
import { settle } from './scrollerScenarios.mjs';

const paragraph = (n, topic) =>
  `On ${topic}, point ${n}: the quarter's figures moved in line with the plan, and the notes to the accounts explain each change against last year in some detail, line by line.`;
const longAnswer = (topic, paragraphs) => Array.from({ length: paragraphs }, (_, i) => paragraph(i + 1, topic)).join('\n\n');

const HISTORY = Array.from({ length: 6 }, (_, i) => [
  { cuid: `h${i}u`, role: 'user', content: `Earlier question ${i + 1}`, createdAt: '2026-12-12T10:00:00Z', citations: [] },
  { cuid: `h${i}a`, role: 'assistant', content: longAnswer(`topic ${i + 1}`, 4), createdAt: '2026-12-12T10:00:09Z', citations: [] },
]).flat();

export const FIRST = 'Did margins hold up?';
export const SECOND = 'And the cash flow?';
const FIRST_ANSWER = longAnswer('margins', 12);
const SECOND_ANSWER = longAnswer('cash flow', 10);
const stored = (cuid, role, content) => ({ cuid, role, content, createdAt: new Date().toISOString(), citations: [] });
const Q1 = stored('s1u', 'user', FIRST);
const A1 = stored('s1a', 'assistant', FIRST_ANSWER);
const Q2 = stored('s2u', 'user', SECOND);
const A2 = stored('s2a', 'assistant', SECOND_ANSWER);

/** The fake bridge's answers: each chat answer and each reload after it is held until the test lets it go. */
export function slowChatAnswers() {
  return {
    project_chat_history: {
      sequence: [
        { value: { turns: HISTORY } },
        { value: { turns: [...HISTORY, Q1, A1] }, held: true },
        { value: { turns: [...HISTORY, Q1, A1, Q2, A2] }, held: true },
      ],
    },
    project_chat: { sequence: [{ value: { turn: A1 }, held: true }, { value: { turn: A2 }, held: true }] },
    project_products: { value: { products: [] } },
    project_reports: { value: { items: [] } },
    documents_list: { value: { documents: [] } },
    artifacts_list: { value: { artifacts: [] } },
  };
}

// ---- in the page ------------------------------------------------------------------------------

const view = (evaluate) =>
  evaluate(() => {
    const viewport = document.querySelector('[data-slot=message-scroller-viewport]');
    const composer = document.querySelector('textarea[aria-label=Message]');
    return {
      scrollTop: Math.round(viewport.scrollTop),
      maxScroll: Math.round(viewport.scrollHeight - viewport.clientHeight),
      pending: document.querySelector('[data-slot=pending-answer]') !== null,
      composerDisabled: composer.disabled,
      questions: Array.from(document.querySelectorAll('[data-scroll-anchor=true]'), (item) => item.firstElementChild.firstElementChild.textContent),
      answered: document.querySelectorAll('[data-scroll-anchor=false] .md').length,
    };
  });

/** Types into the composer as a user would (the field's own setter, then its input event), then Enter. */
const typeAndSend = (evaluate, text) =>
  evaluate(async (message) => {
    const box = document.querySelector('textarea[aria-label=Message]');
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(box, message);
    box.dispatchEvent(new Event('input', { bubbles: true }));
    await new Promise((r) => setTimeout(r, 0));
    box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
  }, text);

const until = async (evaluate, what, fn, arg) => {
  for (let i = 0; i < 200; i += 1) {
    if (await evaluate(fn, arg)) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`timed out waiting for ${what}`);
};

/** Lets the held answer of `cmd` go once the page has asked for it. */
const release = (evaluate, cmd) => until(evaluate, `a held ${cmd}`, (c) => window.__fakeBridge.release(c) > 0, cmd);

/** The stream of one answer: retrieval, then the text eight words at a time. */
const stream = (evaluate, text) =>
  evaluate(
    async (pieces) => {
      window.__fakeBridge.emit('project:chat-retrieval', { passages: 4, documents: 2 });
      for (const piece of pieces) {
        window.__fakeBridge.emit('project:chat-delta', { text: piece });
        await new Promise((r) => setTimeout(r, 10));
      }
    },
    text.match(/(\S+\s*){1,8}/g),
  );

const chatCalls = (evaluate) => evaluate(() => window.__fakeBridge.calls.filter((c) => c.cmd === 'project_chat').length);

// ---- the scenario -------------------------------------------------------------------------------

/**
 * A long answer streams to the end of the view; its history reload is slower than the stream: the answer
 * stays, the composer stays busy, and the end of the send does not move the view. A second question sent
 * the moment the composer allows it keeps both questions through its own send and reload.
 */
export async function slowReloadScenario(evaluate) {
  await until(evaluate, 'the history', () => document.querySelectorAll('[data-scroll-anchor=true]').length === 6);
  await settle(evaluate, view);

  await typeAndSend(evaluate, FIRST);
  await until(evaluate, 'the pending answer', () => document.querySelector('[data-slot=pending-answer]') !== null);
  await stream(evaluate, FIRST_ANSWER);
  await release(evaluate, 'project_chat');
  await until(evaluate, 'the reload', () => window.__fakeBridge.calls.filter((c) => c.cmd === 'project_chat_history').length === 2);
  const before = await settle(evaluate, view);
  assert.ok(before.pending, 'the streamed answer stays while the history reloads');
  assert.ok(before.composerDisabled, 'the composer stays busy while the history reloads');
  assert.ok(before.maxScroll - before.scrollTop <= 2, `the long answer is followed to the end (${before.scrollTop} of ${before.maxScroll})`);

  // The moment the composer is free again, the second question goes.
  await evaluate((message) => {
    const box = document.querySelector('textarea[aria-label=Message]');
    window.__secondSent = new Promise((resolve) => {
      const observer = new MutationObserver(() => {
        if (box.disabled) return;
        observer.disconnect();
        Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(box, message);
        box.dispatchEvent(new Event('input', { bubbles: true }));
        setTimeout(() => {
          window.__scrollAtEnd = document.querySelector('[data-slot=message-scroller-viewport]').scrollTop;
          box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
          resolve(true);
        }, 0);
      });
      observer.observe(box, { attributes: true, attributeFilter: ['disabled'] });
    });
  }, SECOND);
  await release(evaluate, 'project_chat_history');
  await evaluate(() => window.__secondSent);
  const atEnd = Math.round(await evaluate(() => window.__scrollAtEnd));
  assert.ok(atEnd >= before.scrollTop - 2, `the end of the answer does not move the view up (${before.scrollTop} -> ${atEnd})`);
  await until(evaluate, 'the second send', () => window.__fakeBridge.calls.filter((c) => c.cmd === 'project_chat').length === 2);

  let now = await settle(evaluate, view);
  assert.deepEqual(now.questions.slice(-2), [FIRST, SECOND], 'both questions are on screen');
  assert.ok(now.pending);

  await stream(evaluate, SECOND_ANSWER);
  await release(evaluate, 'project_chat');
  await until(evaluate, 'the second reload', () => window.__fakeBridge.calls.filter((c) => c.cmd === 'project_chat_history').length === 3);
  const beforeSecond = await settle(evaluate, view);
  assert.deepEqual(beforeSecond.questions.slice(-2), [FIRST, SECOND]);
  await release(evaluate, 'project_chat_history');
  await until(evaluate, 'the end of the second send', () => document.querySelector('[data-slot=pending-answer]') === null);
  now = await settle(evaluate, view);
  assert.deepEqual(now.questions, [...HISTORY.filter((t) => t.role === 'user').map((t) => t.content), FIRST, SECOND]);
  assert.equal(now.answered, 8, 'every answer is on screen once');
  assert.ok(!now.composerDisabled);
  assert.ok(now.scrollTop >= beforeSecond.scrollTop - 2, `the second end does not move the view up (${beforeSecond.scrollTop} -> ${now.scrollTop})`);
  assert.ok(now.maxScroll - now.scrollTop <= 2, `and follows the end (${now.scrollTop} of ${now.maxScroll})`);
  assert.equal(await chatCalls(evaluate), 2);
}

// ---- a long history -----------------------------------------------------------------------------

const LONG_HISTORY = Array.from({ length: 250 }, (_, i) => [
  { cuid: `l${i}u`, role: 'user', content: `Question ${i + 1}`, createdAt: '2026-12-12T10:00:00Z', citations: [] },
  { cuid: `l${i}a`, role: 'assistant', content: longAnswer(`topic ${i + 1}`, 2 + (i % 3)), createdAt: '2026-12-12T10:00:09Z', citations: [] },
]).flat();

export function longHistoryAnswers() {
  return { ...slowChatAnswers(), project_chat_history: { value: { turns: LONG_HISTORY } } };
}

/**
 * A 500-turn history opens at its newest exchange; its earlier turns, added above while the reader
 * looks at it, never move what the reader sees, and all of them end up there in order.
 */
export async function longHistoryScenario(evaluate) {
  const drift = await evaluate(async (last) => {
    const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
    const top = () => {
      const item = document.querySelector(`[data-message-id="${last}"]`);
      const viewport = document.querySelector('[data-slot=message-scroller-viewport]');
      return item && viewport ? item.getBoundingClientRect().top - viewport.getBoundingClientRect().top : null;
    };
    for (let i = 0; top() === null; i += 1) {
      if (i > 600) throw new Error('the newest turns never appeared');
      await frame();
    }
    await frame();
    const first = top();
    let most = 0;
    for (let i = 0; !document.querySelector('[data-message-id="l0u"]') || i < 3; i += 1) {
      if (i > 1200) throw new Error('the earlier turns never arrived');
      await frame();
      most = Math.max(most, Math.abs(top() - first));
    }
    return most;
  }, LONG_HISTORY.at(-2).cuid);
  assert.ok(drift <= 2, `the newest question stays where it is while the earlier turns come (moved ${drift} px)`);
  const ids = await evaluate(() => Array.from(document.querySelectorAll('[data-message-id]'), (el) => el.getAttribute('data-message-id')));
  assert.deepEqual(ids, LONG_HISTORY.map((turn) => turn.cuid), 'every turn, in order');
}
