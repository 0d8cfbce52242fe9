// The unstyled parts of the message scroller; one controller, made by the provider, drives them all.
import {
  cloneElement,
  createContext,
  isValidElement,
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  useSyncExternalStore,
  type ComponentProps,
  type ReactElement,
  type ReactNode,
  type Ref,
} from 'react';
import {
  useMessageScrollerController,
  USER_SCROLL_KEYS,
  type MessageScrollerController,
  type ScrollerOptions,
} from './controller';
import type { ScrollState } from './store';

const ScrollerContext = createContext<MessageScrollerController | null>(null);

export function useMessageScroller(): MessageScrollerController {
  const context = useContext(ScrollerContext);
  if (!context) throw new Error('useMessageScroller must be used within a MessageScroller.');
  return context;
}

/** The three public operations, the same functions for the life of the provider. */
export function useMessageScrollerActions() {
  const { scrollToEnd, scrollToMessage, scrollToStart } = useMessageScroller();
  return { scrollToEnd, scrollToMessage, scrollToStart };
}

function assignRef<T>(ref: Ref<T> | undefined, value: T) {
  if (typeof ref === 'function') ref(value);
  else if (ref) (ref as { current: T }).current = value;
}

export interface MessageScrollerProviderProps extends ScrollerOptions {
  children?: ReactNode;
}

export function MessageScrollerProvider({ children, ...options }: MessageScrollerProviderProps) {
  const controller = useMessageScrollerController(options);
  const position = options.defaultScrollPosition ?? 'end';
  const autoScroll = options.autoScroll ?? false;
  useLayoutEffect(() => {
    controller.applyDefaultPosition();
  }, [controller, position]);
  useLayoutEffect(() => {
    controller.onAutoScrollSetting();
  }, [controller, autoScroll]);
  useEffect(() => () => controller.dispose(), [controller]);
  return <ScrollerContext.Provider value={controller}>{children}</ScrollerContext.Provider>;
}

export function MessageScrollerRoot({ ref, ...props }: ComponentProps<'div'>) {
  const { setRootElement } = useMessageScroller();
  const attach = useCallback(
    (el: HTMLDivElement | null) => {
      setRootElement(el);
      assignRef(ref, el);
    },
    [setRootElement, ref],
  );
  return <div ref={attach} {...props} />;
}

/** Watches an element's size: a view following the bottom keeps up inside the report, and the rest of the
 * resize pass runs once per animation frame. */
function useResizePass(element: HTMLElement | null, scroller: MessageScrollerController) {
  useEffect(() => {
    if (!element || typeof ResizeObserver === 'undefined') return;
    let frame: number | null = null;
    // Every report counts, the first too: it comes a layout or more after the view took its first
    // position, and the content may have grown in between (an answer's last lines laid out late).
    const observer = new ResizeObserver(() => {
      if (frame !== null) cancelAnimationFrame(frame);
      frame = null;
      // Following the bottom is done in this frame; what may resize the spacer waits for the next one,
      // as a size changed inside this report would be reported again in the same frame.
      if (scroller.followResize()) return;
      frame = requestAnimationFrame(() => {
        frame = null;
        scroller.handleResize();
      });
    });
    observer.observe(element);
    return () => {
      observer.disconnect();
      if (frame !== null) cancelAnimationFrame(frame);
    };
  }, [element, scroller]);
}

export interface MessageScrollerViewportProps extends ComponentProps<'div'> {
  preserveScrollOnPrepend?: boolean;
}

export function MessageScrollerViewport({
  ref,
  preserveScrollOnPrepend = true,
  onScroll,
  onWheel,
  onTouchMove,
  onKeyDown,
  ...props
}: MessageScrollerViewportProps) {
  const scroller = useMessageScroller();
  scroller.preserveScrollOnPrependRef.current = preserveScrollOnPrepend;
  const [element, setElement] = useState<HTMLDivElement | null>(null);
  const attach = useCallback(
    (el: HTMLDivElement | null) => {
      scroller.setViewportElement(el);
      setElement(el);
      assignRef(ref, el);
    },
    [scroller, ref],
  );
  useResizePass(element, scroller);
  return (
    <div
      ref={attach}
      role="region"
      aria-label="Messages"
      tabIndex={0}
      {...props}
      onScroll={(e) => {
        scroller.syncAfterScroll();
        onScroll?.(e);
      }}
      onWheel={(e) => {
        scroller.userScrollIntent();
        onWheel?.(e);
      }}
      onTouchMove={(e) => {
        scroller.userScrollIntent();
        onTouchMove?.(e);
      }}
      onKeyDown={(e) => {
        if (USER_SCROLL_KEYS.has(e.key)) scroller.userScrollIntent();
        onKeyDown?.(e);
      }}
    />
  );
}

export interface MessageScrollerContentProps extends ComponentProps<'div'> {
  spacerClassName?: string;
}

export function MessageScrollerContent({ ref, spacerClassName, children, ...props }: MessageScrollerContentProps) {
  const scroller = useMessageScroller();
  const elementRef = useRef<HTMLDivElement | null>(null);
  const [element, setElement] = useState<HTMLDivElement | null>(null);
  const attach = useCallback(
    (el: HTMLDivElement | null) => {
      elementRef.current = el;
      scroller.setContentElement(el);
      setElement(el);
      assignRef(ref, el);
    },
    [scroller, ref],
  );
  const attachSpacer = useCallback((el: HTMLDivElement | null) => scroller.setSpacerElement(el), [scroller]);
  useLayoutEffect(() => {
    const el = elementRef.current;
    if (!el) return;
    scroller.handleContentChange();
    if (typeof MutationObserver === 'undefined') return;
    const observer = new MutationObserver(() => scroller.handleContentChange());
    observer.observe(el, { childList: true });
    return () => observer.disconnect();
  }, [scroller]);
  useResizePass(element, scroller);
  return (
    <div ref={attach} role="log" aria-relevant="additions" {...props}>
      {children}
      <div ref={attachSpacer} aria-hidden="true" hidden data-message-scroller-spacer="" className={spacerClassName} />
    </div>
  );
}

export interface MessageScrollerItemProps extends ComponentProps<'div'> {
  messageId?: string;
  scrollAnchor?: boolean;
  /** What the anchor says (a user turn's text): a stored copy that replaces it in place is no new turn. */
  anchorKey?: string;
}

export function MessageScrollerItem({ ref, messageId, scrollAnchor = false, anchorKey, ...props }: MessageScrollerItemProps) {
  const context = useContext(ScrollerContext);
  if (!context) throw new Error('MessageScrollerItem must be used within a MessageScroller.');
  const previous = useRef<HTMLDivElement | null>(null);
  const attach = useCallback(
    (el: HTMLDivElement | null) => {
      if (messageId !== undefined) context.registerMessage(messageId, el, previous.current);
      previous.current = el;
      assignRef(ref, el);
    },
    [context, messageId, ref],
  );
  return (
    <div
      ref={attach}
      data-message-id={messageId}
      data-scroll-anchor={scrollAnchor ? 'true' : 'false'}
      data-anchor-key={scrollAnchor ? anchorKey : undefined}
      {...props}
    />
  );
}

// ---- button --------------------------------------------------------------------------

type AnyProps = Record<string, unknown>;

/** Later class lists append, styles merge, refs combine, same-event handlers chain (later first). */
export function mergeProps(...sources: AnyProps[]): AnyProps {
  const out: AnyProps = {};
  for (const source of sources) {
    for (const [key, value] of Object.entries(source)) {
      if (value === undefined) continue;
      const before = out[key];
      if (key === 'className' && typeof before === 'string' && typeof value === 'string') out[key] = `${before} ${value}`;
      else if (key === 'style' && before && typeof before === 'object') out[key] = { ...(before as object), ...(value as object) };
      else if (key === 'ref' && before) {
        const refs = [before, value] as Ref<unknown>[];
        out[key] = (el: unknown) => refs.forEach((r) => assignRef(r, el));
      } else if (/^on[A-Z]/.test(key) && typeof before === 'function' && typeof value === 'function') {
        const earlier = before as (e: { defaultPrevented?: boolean }) => void;
        const later = value as (e: { defaultPrevented?: boolean }) => void;
        out[key] = (event: { defaultPrevented?: boolean }) => {
          later(event);
          if (!event?.defaultPrevented) earlier(event);
        };
      } else out[key] = value;
    }
  }
  return out;
}

const kebab = (key: string) => key.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`);

/** State to data attributes: mapped keys by their function, "slot" to data-slot, the rest data-<kebab>. */
export function stateAttributes(state: AnyProps, mapping: Record<string, (value: unknown) => AnyProps> = {}): AnyProps {
  const out: AnyProps = {};
  for (const [key, value] of Object.entries(state)) {
    if (mapping[key]) Object.assign(out, mapping[key](value));
    else if (key === 'slot') out['data-slot'] = value;
    else if (value === true) out[`data-${kebab(key)}`] = '';
    else if (value === false || value === null || value === undefined) continue;
    else out[`data-${kebab(key)}`] = String(value);
  }
  return out;
}

export interface ButtonState {
  active: boolean;
  direction: 'start' | 'end';
}

export interface MessageScrollerButtonProps extends Omit<ComponentProps<'button'>, 'type'> {
  direction?: 'start' | 'end';
  behavior?: ScrollBehavior;
  type?: 'button' | 'submit' | 'reset';
  render?: ReactElement | ((props: AnyProps, state: ButtonState) => ReactNode);
}

export function MessageScrollerButton({
  direction = 'end',
  behavior = 'smooth',
  type = 'button',
  render,
  children,
  onClick,
  tabIndex,
  ...rest
}: MessageScrollerButtonProps) {
  const scroller = useMessageScroller();
  const state = useSyncExternalStore<ScrollState>(
    scroller.stateStore.subscribe,
    scroller.stateStore.getSnapshot,
    scroller.stateStore.getSnapshot,
  );
  const active = direction === 'start' ? state.start : state.end;
  const clickRef = useRef(onClick);
  clickRef.current = onClick;
  const handleClick = (event: React.MouseEvent<HTMLButtonElement>) => {
    if (!active) return;
    clickRef.current?.(event);
    if (event.defaultPrevented) return;
    event.currentTarget.blur();
    if (direction === 'start') scroller.scrollToStart({ behavior });
    else scroller.scrollToEnd({ behavior });
  };
  const buttonState: ButtonState = { active, direction };
  const merged = mergeProps(
    stateAttributes(buttonState as unknown as AnyProps, { active: (v) => ({ 'data-active': v ? 'true' : 'false' }) }),
    {
      type,
      inert: active ? undefined : true,
      tabIndex: active ? tabIndex : -1,
      children: children ?? `Scroll to ${direction}`,
      onClick: handleClick,
    },
    rest as AnyProps,
  );
  if (render === undefined) return <button {...(merged as ComponentProps<'button'>)} />;
  if (typeof render === 'function') return <>{render(merged, buttonState)}</>;
  if (isValidElement(render)) return cloneElement(render, mergeProps(merged, render.props as AnyProps));
  return null;
}
