import { useEffect, useRef, useState } from 'react';
import { renderMarkdown } from '../lib/markdown';

export const PENDING_RENDER_INTERVAL_MS = 120;

/**
 * The growing answer as HTML, converted at most once per interval: a change that comes sooner is
 * rendered when the interval is over, with the text current then, so the last render is complete.
 * A very long answer takes a while to convert; the interval then stretches to four times the last
 * conversion, so the page keeps most of its frames for scrolling and typing.
 */
export function useThrottledMarkdown(text: string): string {
  const [html, setHtml] = useState('');
  const lastRender = useRef(0);
  const interval = useRef(PENDING_RENDER_INTERVAL_MS);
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
      const started = performance.now();
      setHtml(renderMarkdown(text));
      interval.current = Math.max(PENDING_RENDER_INTERVAL_MS, 4 * (performance.now() - started));
      lastRender.current = Date.now();
    };
    const elapsed = Date.now() - lastRender.current;
    if (elapsed >= interval.current) render();
    else
      timer.current = setTimeout(() => {
        timer.current = null;
        render();
      }, interval.current - elapsed);
  }, [text]);

  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );
  return html;
}
