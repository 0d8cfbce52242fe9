import { useEffect, useRef, useState } from 'react';
import { renderMarkdown } from '../lib/markdown';

export const PENDING_RENDER_INTERVAL_MS = 120;

/**
 * The growing answer as HTML, converted at most once per interval: a change that comes sooner is
 * rendered when the interval is over, with the text current then, so the last render is complete.
 */
export function useThrottledMarkdown(text: string): string {
  const [html, setHtml] = useState('');
  const lastRender = useRef(0);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(() => {
    if (timer.current !== null) {
      clearTimeout(timer.current);
      timer.current = null;
    }
    if (!text) {
      setHtml('');
      return;
    }
    const render = () => {
      setHtml(renderMarkdown(text));
      lastRender.current = Date.now();
    };
    const elapsed = Date.now() - lastRender.current;
    if (elapsed >= PENDING_RENDER_INTERVAL_MS) render();
    else
      timer.current = setTimeout(() => {
        timer.current = null;
        render();
      }, PENDING_RENDER_INTERVAL_MS - elapsed);
  }, [text]);

  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );
  return html;
}
