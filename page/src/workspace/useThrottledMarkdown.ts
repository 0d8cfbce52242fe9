import { useLayoutEffect, useRef } from 'react';
import { createMarkdownStream, type MarkdownStream, type MarkdownStreamUpdate } from '../lib/markdown';

export const PENDING_RENDER_INTERVAL_MS = 120;

/**
 * Renders the growing answer into the element behind the returned ref, at most once per interval: a
 * change that comes sooner is rendered when the interval is over, with the text current then, so the
 * last rendering is complete. The element is written directly (blocks that are done stay, only the
 * open end is replaced), so a rendering costs no second render of the view. Between renderings the
 * blocks that can no longer change are converted ahead, so a rendering's frame carries little work.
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
    if (elapsed >= PENDING_RENDER_INTERVAL_MS) {
      render();
      return;
    }
    timer.current = setTimeout(() => {
      timer.current = null;
      render();
    }, PENDING_RENDER_INTERVAL_MS - elapsed);
    // Convert what the text has settled now, while nothing is drawn, so that the rendering only
    // converts the open end and inserts.
    if (shown.current.into === into) shown.current.stream.prepare(text);
  }, [text]);

  useLayoutEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );
  return element;
}

/** Turns what `into` shows into the update's result; answers the nodes of the new open end. */
function applyUpdate(into: HTMLElement, open: ChildNode[], update: MarkdownStreamUpdate): ChildNode[] {
  if (!update.keep) into.replaceChildren();
  else for (const node of open) node.remove();
  // The HTML comes from the Markdown pipeline's sanitiser only.
  if (update.settled) into.insertAdjacentHTML('beforeend', update.settled);
  const before = into.lastChild;
  into.insertAdjacentHTML('beforeend', update.open);
  const nodes: ChildNode[] = [];
  for (let node = before ? before.nextSibling : into.firstChild; node; node = node.nextSibling) nodes.push(node);
  return nodes;
}
