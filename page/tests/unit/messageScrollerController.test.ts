import { afterEach, describe, expect, it } from 'vitest';
import { createMessageScrollerController } from '../../src/lib/messageScroller/controller';

// jsdom lays nothing out: the items stack at ITEM px each (unless a test grows one) in a viewport VIEW px tall,
// and the spacer is as tall as the controller sizes it.
const ITEM = 100;
const VIEW = 300;
const PEEK = 64;

// The controller holds timers (its autoscroll mark); each test's controllers are disposed before the
// document goes away, so none fires into a torn-down environment.
const mounted: { dispose(): void }[] = [];
afterEach(() => {
  for (const controller of mounted.splice(0)) controller.dispose();
  document.body.replaceChildren();
});

function mount(ids: string[]) {
  const viewport = document.createElement('div');
  const content = document.createElement('div');
  const spacer = document.createElement('div');
  viewport.append(content);
  document.body.append(viewport);
  let scrollTop = 0;
  const grown = new Map<Element, number>();
  const height = (el: Element) =>
    el === spacer ? (spacer.hidden ? 0 : parseFloat(spacer.style.height) || 0) : (grown.get(el) ?? ITEM);
  const extent = () => Array.from(content.children).reduce((sum, el) => sum + height(el), 0);
  const rect = (top: number, h: number) => ({ top, bottom: top + h, height: h }) as DOMRect;
  Object.defineProperties(viewport, {
    clientHeight: { get: () => VIEW },
    scrollHeight: { get: () => Math.max(VIEW, extent()) },
    scrollTop: { get: () => scrollTop, set: (v: number) => (scrollTop = v) },
  });
  viewport.scrollTo = ((options: ScrollToOptions) => (scrollTop = options.top ?? scrollTop)) as typeof viewport.scrollTo;
  viewport.getBoundingClientRect = () => rect(0, VIEW);
  const item = (id: string) => {
    const el = document.createElement('div');
    el.setAttribute('data-message-id', id);
    el.setAttribute('data-scroll-anchor', id.startsWith('u') ? 'true' : 'false');
    // A stored copy ("u3-stored") says what the turn it replaces says.
    if (id.startsWith('u')) el.setAttribute('data-anchor-key', id.replace('-stored', ''));
    el.getBoundingClientRect = () => {
      const before = Array.from(content.children);
      const top = before.slice(0, before.indexOf(el)).reduce((sum, other) => sum + height(other), 0);
      return rect(top - scrollTop, height(el));
    };
    return el;
  };
  content.append(...ids.map(item), spacer);
  const controller = createMessageScrollerController({
    autoScroll: true,
    defaultScrollPosition: 'last-anchor',
    scrollPreviousItemPeek: PEEK,
  });
  mounted.push(controller);
  controller.setViewportElement(viewport);
  controller.setContentElement(content);
  controller.setSpacerElement(spacer);
  controller.handleContentChange();
  const find = (id: string) => content.querySelector(`[data-message-id="${id}"]`)!;
  return {
    controller,
    scrollTop: () => scrollTop,
    append(id: string) {
      spacer.before(item(id));
      controller.handleContentChange();
    },
    /** Swaps each id for its replacement, all in one change of the content. */
    replace(...pairs: string[]) {
      for (let i = 0; i < pairs.length; i += 2) find(pairs[i]).replaceWith(item(pairs[i + 1]));
      controller.handleContentChange();
    },
    /** An item's layout changes with no change of the list (its last lines laid out late). */
    grow(id: string, by: number) {
      grown.set(find(id), ITEM + by);
    },
    /** The user scrolls up by hand to `top`. */
    scrollUpTo(top: number) {
      controller.userScrollIntent();
      scrollTop = top;
      controller.syncAfterScroll();
    },
  };
}

describe('message scroller controller', () => {
  it('opens a history at its end', () => {
    const view = mount(['u1', 'a1', 'u2', 'a2']);
    expect(view.scrollTop()).toBe(4 * ITEM - VIEW);
    expect(view.controller.mode()).toBe('following-bottom');
  });

  // Same count, one element swapped: only a user turn that was never there before is held near the top.
  it.each([
    { swap: 'a rewritten answer', steps: [['replace', 'a2', 'a2-stored']], mode: 'following-bottom', top: 4 * ITEM - VIEW },
    {
      swap: 'a sent turn replaced by its stored copy',
      steps: [['append', 'u3'], ['replace', 'u3', 'u3-stored']],
      mode: 'anchored-to-message',
      top: 4 * ITEM - PEEK,
    },
  ])('$swap keeps the view where it was', ({ steps, mode, top }) => {
    const view = mount(['u1', 'a1', 'u2', 'a2']);
    for (const [step, id, by] of steps) {
      if (step === 'append') view.append(id);
      else view.replace(id, by);
    }
    expect(view.controller.mode()).toBe(mode);
    expect(view.scrollTop()).toBe(top);
  });

  // The end of a send: the question and the pending answer give way to their stored copies in one change.
  const END = 6 * ITEM - VIEW;
  it.each([
    { when: 'following the end', reader: 'follow', swap: ['u3', 'u3-stored', 'pending', 'a3'], mode: 'following-bottom', top: END },
    { when: 'reading further up', reader: 'scroll', swap: ['u3', 'u3-stored', 'pending', 'a3'], mode: 'free-scrolling', top: 150 },
    { when: 'holding the sent turn', reader: 'hold', swap: ['u3', 'u3-stored', 'pending', 'a3'], mode: 'anchored-to-message', top: 4 * ITEM - PEEK },
    // A user turn that says something else is new, and is held near the top as before.
    { when: 'a different turn takes its place', reader: 'follow', swap: ['u3', 'u4', 'pending', 'a4'], mode: 'anchored-to-message', top: 4 * ITEM - PEEK },
  ])('the stored copies of a sent turn anchor nothing, $when', ({ reader, swap, mode, top }) => {
    const view = mount(['u1', 'a1', 'u2', 'a2']);
    view.append('u3');
    view.append('pending');
    if (reader === 'follow') view.controller.scrollToEnd();
    if (reader === 'scroll') view.scrollUpTo(150);
    view.replace(...swap);
    expect(view.controller.mode()).toBe(mode);
    expect(view.scrollTop()).toBe(top);
  });

  // A resize report: following the end keeps up inside it, before the frame is painted; a held turn or a
  // reader further up is left to the next frame's pass, which may resize the spacer.
  it.each([
    { when: 'following the end', reader: 'follow', followed: true, top: 6 * ITEM + 111 - VIEW },
    { when: 'holding a sent turn', reader: 'hold', followed: false, top: 6 * ITEM - PEEK },
    { when: 'reading further up', reader: 'scroll', followed: false, top: 150 },
  ])('an answer laid out taller, $when', ({ reader, followed, top }) => {
    const view = mount(['u1', 'a1', 'u2', 'a2', 'u3', 'a3']);
    if (reader === 'hold') view.append('u4');
    if (reader === 'scroll') view.scrollUpTo(150);
    view.grow('a3', 111);
    expect(view.controller.followResize()).toBe(followed);
    expect(view.scrollTop()).toBe(top);
  });
});
