// A region shown and hidden by a trigger above it, sliding to its height when toggled. The kit's own
// rather than Radix's, which measures its content as it mounts: a forced layout inside the commit of
// the first frame (the rail has one), then a second layout for the height it wrote. This one measures
// only when it is toggled, and never animates the first showing.
import { createContext, useContext, useId, useLayoutEffect, useRef, useState, type ComponentProps } from 'react';

interface CollapsibleState {
  open: boolean;
  setOpen: (open: boolean) => void;
  contentId: string;
}

const CollapsibleContext = createContext<CollapsibleState | null>(null);

function useCollapsible(part: string): CollapsibleState {
  const state = useContext(CollapsibleContext);
  if (!state) throw new Error(`${part} must be inside a Collapsible`);
  return state;
}

const stateOf = (open: boolean) => (open ? 'open' : 'closed');

export interface CollapsibleProps extends ComponentProps<'div'> {
  /** Controlled: the region shows while true. */
  open?: boolean;
  defaultOpen?: boolean;
  onOpenChange?: (open: boolean) => void;
}

export function Collapsible({ open, defaultOpen = false, onOpenChange, ...props }: CollapsibleProps) {
  const [ownOpen, setOwnOpen] = useState(defaultOpen);
  const isOpen = open ?? ownOpen;
  const contentId = useId();
  const setOpen = (next: boolean) => {
    if (open === undefined) setOwnOpen(next);
    onOpenChange?.(next);
  };
  return (
    <CollapsibleContext value={{ open: isOpen, setOpen, contentId }}>
      <div data-slot="collapsible" data-state={stateOf(isOpen)} {...props} />
    </CollapsibleContext>
  );
}

export function CollapsibleTrigger({ onClick, ...props }: ComponentProps<'button'>) {
  const { open, setOpen, contentId } = useCollapsible('CollapsibleTrigger');
  return (
    <button
      type="button"
      data-slot="collapsible-trigger"
      data-state={stateOf(open)}
      aria-controls={contentId}
      aria-expanded={open}
      onClick={(event) => {
        onClick?.(event);
        if (!event.defaultPrevented) setOpen(!open);
      }}
      {...props}
    />
  );
}

/** The height the open and close animations slide from or to ("--collapsible-content-height"). */
const HEIGHT_VARIABLE = '--collapsible-content-height';

export function CollapsibleContent({ children, onAnimationEnd, ...props }: ComponentProps<'div'>) {
  const { open, contentId } = useCollapsible('CollapsibleContent');
  const node = useRef<HTMLDivElement>(null);
  const [rendered, setRendered] = useState(open); // the open state this region last showed
  // Still shown while the close animation runs.
  const [closing, setClosing] = useState(false);
  // The first showing is not animated: only a toggle is.
  const [toggled, setToggled] = useState(false);
  if (rendered !== open) {
    // Seen in this same rendering, so a closing region stays shown (and measurable) from the start.
    setRendered(open);
    setToggled(true);
    setClosing(!open);
  }

  useLayoutEffect(() => {
    const element = node.current;
    if (!toggled || !element) return;
    // The region's full height, read with its animation held, for the animation to slide to or from.
    element.style.animationName = 'none';
    element.style.setProperty(HEIGHT_VARIABLE, `${element.getBoundingClientRect().height}px`);
    element.style.animationName = '';
    // Nothing to wait for where no close animation runs (reduced motion, a region without one).
    if (!open && ['', 'none'].includes(getComputedStyle(element).animationName)) setClosing(false);
  }, [open, toggled]);

  const shown = open || closing;
  return (
    <div
      ref={node}
      id={contentId}
      data-slot="collapsible-content"
      data-state={stateOf(open)}
      hidden={!shown}
      onAnimationEnd={(event) => {
        onAnimationEnd?.(event);
        if (event.target === event.currentTarget && !open) setClosing(false);
      }}
      {...props}
      style={toggled ? props.style : { ...props.style, animationName: 'none' }}
    >
      {shown && children}
    </div>
  );
}
