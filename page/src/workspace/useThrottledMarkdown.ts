import { useLayoutEffect, useRef } from 'react';
import { createMarkdownStream, type MarkdownStream, type MarkdownStreamUpdate } from '../lib/markdown';

export const PENDING_RENDER_INTERVAL_MS = 120;

/**
 * Renders the growing answer into the element behind the returned ref, at most once per interval: a
 * change that comes sooner is rendered when the interval is over, with the text current then, so the
 * last rendering is complete. The element is written directly (blocks that are done stay, only the
 * open end is replaced), so a rendering costs no second render of the view.
 */
export function useThrottledMarkdown(text: string, onRendered?: () => void) {
  const element = useRef<HTMLDivElement | null>(null);
  const shown = useRef<{ into: HTMLElement | null; stream: MarkdownStream; open: ChildNode[] }>({
    into: null,
    stream: createMarkdownStream(),
    open: [],
  });
  const lastRender = useRef(0);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const latestOnRendered = useRef(onRendered);
  latestOnRendered.current = onRendered;

  useLayoutEffect(() => {
    if (timer.current !== null) {
      clearTimeout(timer.current);
      timer.current = null;
    }
    const into = element.current;
    if (!text || !into) {
      if (into) into.replaceChildren();
      shown.current = { into, stream: createMarkdownStream(), open: [] };
      return;
    }
    const render = () => {
      const target = element.current;
      if (!target) return;
      if (shown.current.into !== target) shown.current = { into: target, stream: createMarkdownStream(), open: [] };
      shown.current.open = applyUpdate(target, shown.current.open, shown.current.stream.render(text));
      lastRender.current = Date.now();
      latestOnRendered.current?.();
    };
    const elapsed = Date.now() - lastRender.current;
    if (elapsed >= PENDING_RENDER_INTERVAL_MS) render();
    else
      timer.current = setTimeout(() => {
        timer.current = null;
        render();
      }, PENDING_RENDER_INTERVAL_MS - elapsed);
  }, [text]);

  useLayoutEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );
  return element;
}

// The answer is kept in sections of a few dozen blocks that the engine may leave unlaid-out while
// they are off screen, so a rendering near the end lays out one section, not the whole answer. A new
// section starts only before a block with no top margin: a section ends its own margins, so one that
// began before a heading would add that heading's margin to the block's above instead of collapsing
// with it. The open end is in the last section, so it sits exactly where its settled form will.
const SECTION_BLOCKS = 24;
const HAS_TOP_MARGIN = /^(H[1-6]|HR)$/;

function newSection(into: HTMLElement): HTMLElement {
  const section = document.createElement('div');
  section.setAttribute('data-settled', '');
  into.append(section);
  return section;
}

/** Turns what `into` shows into the update's result; answers the nodes of the new open end. */
function applyUpdate(into: HTMLElement, open: ChildNode[], update: MarkdownStreamUpdate): ChildNode[] {
  if (!update.keep) into.replaceChildren();
  else for (const node of open) node.remove();
  let section = (into.lastElementChild as HTMLElement | null) ?? newSection(into);
  // The HTML comes from the Markdown pipeline's sanitiser only.
  if (update.settled) {
    const parsed = document.createElement('template');
    parsed.innerHTML = update.settled;
    for (const node of Array.from(parsed.content.childNodes)) {
      if (section.childElementCount >= SECTION_BLOCKS && node instanceof Element && !HAS_TOP_MARGIN.test(node.tagName))
        section = newSection(into);
      section.append(node);
    }
  }
  const before = section.lastChild;
  section.insertAdjacentHTML('beforeend', update.open);
  const nodes: ChildNode[] = [];
  for (let node = before ? before.nextSibling : section.firstChild; node; node = node.nextSibling) nodes.push(node);
  return nodes;
}
