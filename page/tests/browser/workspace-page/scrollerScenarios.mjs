// The message scroller's scenarios, written against one `evaluate(fn, arg)` so that they run the same
// in Chromium (Playwright) and in WebKitGTK (WebKitWebDriver). They drive the test page's
// window.__scroller and assert what a user would see.
import assert from 'node:assert/strict';

const state = (evaluate) => evaluate(() => window.__scroller.state());
const topOf = (evaluate, id) => evaluate((messageId) => window.__scroller.messageTop(messageId), id);
const lastId = (evaluate) => evaluate(() => window.__messages[window.__messages.length - 1].id);

// Two rendering updates and a moment: size observations and the frames they request have run.
const frames = (evaluate) =>
  evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 30)))));

/**
 * Waits until the scroller's state (or what `read` reads) is the same across rendering updates (resizes
 * run on later frames).
 */
export async function settle(evaluate, read = state) {
  await frames(evaluate);
  let before = JSON.stringify(await read(evaluate));
  for (let i = 0; i < 30; i += 1) {
    await frames(evaluate);
    await new Promise((r) => setTimeout(r, 60));
    const now = JSON.stringify(await read(evaluate));
    if (now === before) return JSON.parse(now);
    before = now;
  }
  return JSON.parse(before);
}

/** Page with 30 messages: lands at the end; a sent turn anchors; the spacer shrinks; then it follows. */
export async function anchoringScenario(evaluate) {
  let s = await settle(evaluate);
  assert.equal(s.mode, 'following-bottom', 'the last user turn and its answer fit: the history lands at the end');
  assert.ok(Math.abs(s.scrollTop - s.maxScroll) <= 1);

  // The user sends: the turn is held 64 px (plus the content's 4 px padding) below the top.
  await evaluate(() => window.__scroller.append(1, { anchor: true, height: 48 }));
  s = await settle(evaluate);
  const turnId = await lastId(evaluate);
  assert.equal(s.mode, 'anchored-to-message');
  const top = await topOf(evaluate, turnId);
  assert.ok(Math.abs(top - 68) <= 1, `turn top ${top} sits the top padding plus 64 px below the view's top`);
  const spacerAtStart = s.spacer;
  assert.ok(spacerAtStart > 0, 'room is reserved below the short turn');

  // The answer arrives and grows: the turn stays put and the spacer shrinks.
  await evaluate(() => window.__scroller.append(1, { height: 40 }));
  await settle(evaluate);
  const answerId = await lastId(evaluate);
  const spacers = [];
  for (const height of [120, 240, 360]) {
    await evaluate(([id, h]) => window.__scroller.grow(id, h), [answerId, height]);
    s = await settle(evaluate);
    spacers.push(s.spacer);
    assert.equal(s.mode, 'anchored-to-message');
    const at = await topOf(evaluate, turnId);
    assert.ok(Math.abs(at - 68) <= 1, `the anchored turn stays at its place while the answer grows (${at})`);
  }
  assert.ok(spacers[0] < spacerAtStart && spacers[1] < spacers[0] && spacers[2] < spacers[1], `spacer shrinks: ${spacerAtStart} ${spacers}`);

  // Once the answer fills the view the spacer is gone and the scroller follows the bottom.
  await evaluate((id) => window.__scroller.grow(id, 2000), answerId);
  s = await settle(evaluate);
  assert.equal(s.spacer, 0);
  assert.equal(s.mode, 'following-bottom');
  assert.ok(Math.abs(s.scrollTop - s.maxScroll) <= 1, 'at the end');
}

/** Page with 40 messages: the user scrolls up by hand; older items inserted above keep the reading position. */
export async function prependScenario(evaluate, scrollUpByHand) {
  await settle(evaluate);
  await scrollUpByHand();
  let s = await settle(evaluate);
  assert.equal(s.mode, 'free-scrolling');
  const reading = await evaluate(() => {
    const viewport = document.querySelector('[data-slot=message-scroller-viewport]');
    const top = viewport.getBoundingClientRect().top;
    const item = Array.from(document.querySelectorAll('[data-message-id]')).find((el) => el.getBoundingClientRect().bottom > top);
    return { id: item.dataset.messageId, top: item.getBoundingClientRect().top - top };
  });
  await evaluate(() => window.__scroller.prepend(12, 110));
  await settle(evaluate);
  const after = await topOf(evaluate, reading.id);
  assert.ok(Math.abs(after - reading.top) <= 1, `the message in view keeps its place (${reading.top} -> ${after})`);
  assert.equal((await state(evaluate)).mode, 'free-scrolling');

  // Content below grows while reading: the view does not move, and the end button offers itself.
  const before = (await state(evaluate)).scrollTop;
  await evaluate(() => window.__scroller.append(2));
  s = await settle(evaluate);
  assert.equal(s.scrollTop, before);
  assert.equal(
    await evaluate(() => document.querySelector('[data-slot=message-scroller-button]').getAttribute('data-active')),
    'true',
  );
}

/** A wheel turn and its scroll, as a hand on the mouse makes them. */
export const syntheticWheelUp = (evaluate) => () =>
  evaluate(() => {
    const viewport = document.querySelector('[data-slot=message-scroller-viewport]');
    viewport.dispatchEvent(new WheelEvent('wheel', { deltaY: -900, bubbles: true, cancelable: true }));
    viewport.scrollTop -= 900;
  });
