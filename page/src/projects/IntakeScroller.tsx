import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { ArrowDownIcon } from 'lucide-react';
import { Button } from '../lib/ui/button';

// Pixels from the end within which the view counts as at the end and keeps following.
const EDGE = 8;

/**
 * The conversation's scrolling column: it follows the end while the user is there (new turns, cards
 * that grow, live activity) and leaves the view alone once the user scrolls up; a button goes back.
 */
export function IntakeScroller({ children, changeKey }: { children: ReactNode; changeKey: unknown }) {
  const viewport = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);
  const following = useRef(true);
  const [atEnd, setAtEnd] = useState(true);

  const toEnd = (behavior: ScrollBehavior = 'auto') => {
    const el = viewport.current;
    if (!el) return;
    if (behavior === 'smooth' && typeof el.scrollTo === 'function') el.scrollTo({ top: el.scrollHeight, behavior });
    else el.scrollTop = el.scrollHeight;
  };

  useLayoutEffect(() => {
    if (following.current) toEnd();
  }, [changeKey]);

  useEffect(() => {
    const el = content.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => {
      if (following.current) toEnd();
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  const onScroll = () => {
    const el = viewport.current;
    if (!el) return;
    const end = el.scrollHeight - el.scrollTop - el.clientHeight <= EDGE;
    following.current = end;
    setAtEnd(end);
  };

  return (
    <div className="relative min-h-0 flex-1">
      <div ref={viewport} onScroll={onScroll} data-slot="intake-scroller" className="h-full overflow-y-auto [contain:layout]">
        <div ref={content} className="flex flex-col gap-5 px-1 pt-1 pb-6">
          {children}
        </div>
      </div>
      {!atEnd && (
        <Button
          variant="outline"
          size="icon-sm"
          aria-label="Scroll to end"
          className="absolute bottom-3 left-1/2 -translate-x-1/2 rounded-full shadow-md"
          onClick={() => {
            following.current = true;
            toEnd('smooth');
          }}
        >
          <ArrowDownIcon />
        </Button>
      )}
    </div>
  );
}
