import { afterEach, describe, expect, it } from 'vitest';
import { createMessageScrollerController } from '../../src/lib/messageScroller/controller';

// jsdom lays nothing out: the items stack at ITEM px each in a viewport VIEW px tall, and the spacer is as tall
// as the controller sizes it.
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
  const height = (el: Element) => (el === spacer ? (spacer.hidden ? 0 : parseFloat(spacer.style.height) || 0) : ITEM);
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
    el.getBoundingClientRect = () => {
      const before = Array.from(content.children);
      const top = before.slice(0, before.indexOf(el)).reduce((sum, other) => sum + height(other), 0);
      return rect(top - scrollTop, ITEM);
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
    replace(id: string, by: string) {
      find(id).replaceWith(item(by));
      controller.handleContentChange();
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
});
