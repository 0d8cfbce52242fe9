// The scroll logic of a conversation: follow the bottom while the newest content is in view, hold a
// new user turn near the top while its answer grows, stop the moment the user scrolls by hand, and keep
// the reading position when older items are inserted above. Layout is read in batches (one commit,
// one visibility sync and one resize pass per animation frame).
import { useMemo, useRef } from 'react';
import {
  createStore,
  EMPTY_VISIBILITY,
  sameScrollState,
  sameVisibility,
  type ScrollState,
  type Store,
  type VisibilitySnapshot,
} from './store';

export type ScrollMode = 'following-bottom' | 'free-scrolling' | 'anchored-to-message' | 'settling-jump';
export type ScrollAlign = 'start' | 'center' | 'end' | 'nearest';

export interface ScrollerOptions {
  autoScroll?: boolean;
  defaultScrollPosition?: string;
  scrollEdgeThreshold?: number;
  scrollPreviousItemPeek?: number;
  scrollMargin?: number;
}

export interface ScrollToOptions {
  behavior?: ScrollBehavior;
}
export interface ScrollToMessageOptions extends ScrollToOptions {
  align?: ScrollAlign;
  scrollMargin?: number;
}

const TOLERANCE = 0.5;
const AUTOSCROLL_HOLD_MS = 180;
export const USER_SCROLL_KEYS = new Set(['ArrowDown', 'ArrowUp', 'End', 'Home', 'PageDown', 'PageUp', ' ']);

export interface MessageScrollerController {
  handleContentChange(): void;
  handleResize(): void;
  /** Follows the bottom at once when that only scrolls; false when the resize waits for `handleResize`. */
  followResize(): boolean;
  observeVisibility(): void;
  unobserveVisibility(): void;
  preserveScrollOnPrependRef: { current: boolean };
  scrollToEnd(options?: ScrollToOptions): boolean;
  scrollToStart(options?: ScrollToOptions): boolean;
  scrollToMessage(messageId: string, options?: ScrollToMessageOptions): boolean;
  registerMessage(messageId: string, element: HTMLElement | null, previous: HTMLElement | null): void;
  setContentElement(element: HTMLElement | null): void;
  setRootElement(element: HTMLElement | null): void;
  setSpacerElement(element: HTMLElement | null): void;
  setViewportElement(element: HTMLElement | null): void;
  stateStore: Store<ScrollState>;
  visibilityStore: Store<VisibilitySnapshot>;
  syncAfterScroll(): void;
  userScrollIntent(): void;
  viewportRef: { current: HTMLElement | null };
  /** Default position and autoScroll hooks of the provider. */
  applyDefaultPosition(): boolean;
  onAutoScrollSetting(): void;
  setOptions(options: ScrollerOptions): void;
  dispose(): void;
  /** For tests and the benchmark: the current mode. */
  mode(): ScrollMode;
}

const finite = (text: string) => {
  const n = parseFloat(text);
  return Number.isFinite(n) ? n : 0;
};

export function createMessageScrollerController(initial: ScrollerOptions): MessageScrollerController {
  const o = {
    autoScroll: initial.autoScroll ?? false,
    defaultScrollPosition: initial.defaultScrollPosition ?? 'end',
    threshold: initial.scrollEdgeThreshold ?? 8,
    peek: initial.scrollPreviousItemPeek ?? 64,
    margin: initial.scrollMargin ?? 0,
  };
  let mode: ScrollMode = o.autoScroll ? 'following-bottom' : 'free-scrolling';
  let autoscrolling = false;
  let autoscrollTimer: ReturnType<typeof setTimeout> | null = null;
  let streamingTurn: HTMLElement | null = null;
  let content: HTMLElement | null = null;
  let root: HTMLElement | null = null;
  let spacer: HTMLElement | null = null;
  const viewportRef = { current: null as HTMLElement | null };
  let defaultApplied = false;
  let firstItem: Element | null = null;
  let itemCount = 0;
  let lastScrollTop = 0;
  const messages = new Map<string, HTMLElement>();
  let pendingFrame: number | null = null;
  let pendingJump: { messageId: string; options: ScrollToMessageOptions } | null = null;
  let restore: { element: Element; viewportTop: number } | null = null;
  const preserveScrollOnPrependRef = { current: true };
  let spacerGap = 0;
  let spacerHeight = 0;
  let stateFrame: number | null = null;
  let visibilityFrame: number | null = null;
  let handledAnchors = new WeakSet<Element>();
  let previousItems: HTMLElement[] = [];
  const stateStore = createStore<ScrollState>({ start: false, end: false }, sameScrollState);
  const visibilityStore = createStore<VisibilitySnapshot>(EMPTY_VISIBILITY, sameVisibility);
  let tracking = false;

  // ---- geometry ----------------------------------------------------------
  const style = (el: Element) => getComputedStyle(el);
  const paddings = (el: Element | null) => {
    if (!el) return { ps: 0, pe: 0 };
    const s = style(el);
    return {
      ps: finite(s.paddingBlockStart || s.paddingTop),
      pe: finite(s.paddingBlockEnd || s.paddingBottom),
    };
  };
  const items = (): HTMLElement[] =>
    content ? (Array.from(content.children) as HTMLElement[]).filter((el) => el !== spacer) : [];
  const offsetOf = (el: Element) => {
    const vp = viewportRef.current!;
    return el.getBoundingClientRect().top - vp.getBoundingClientRect().top + vp.scrollTop;
  };
  const contentExtent = () => {
    const vp = viewportRef.current;
    if (!vp || !content) return 0;
    const { ps, pe } = paddings(content);
    // Items stack in order, so the last one with a box ends the content: one read, not one per item
    // (a long history asks this on every scroll and every rendering of a streamed answer).
    const list = items();
    for (let i = list.length - 1; i >= 0; i -= 1) {
      const box = list[i].getBoundingClientRect();
      if (box.width === 0 && box.height === 0) continue; // not rendered (display: none)
      return Math.max(ps + pe, box.bottom - vp.getBoundingClientRect().top + vp.scrollTop + pe);
    }
    return ps + pe;
  };
  const maxScroll = () => {
    const vp = viewportRef.current;
    return vp ? Math.max(0, vp.scrollHeight - vp.clientHeight) : 0;
  };
  const isAnchor = (el: Element) => el.getAttribute('data-scroll-anchor') === 'true';
  const anchorKey = (el: Element) => el.getAttribute('data-anchor-key');

  // ---- scroll state --------------------------------------------------------
  const writeAttributes = (state: ScrollState) => {
    const scrollable = [state.start && 'start', state.end && 'end'].filter(Boolean).join(' ');
    for (const el of [root, viewportRef.current]) {
      if (!el) continue;
      if (scrollable) el.setAttribute('data-scrollable', scrollable);
      else el.removeAttribute('data-scrollable');
      if (autoscrolling) el.setAttribute('data-autoscrolling', '');
      else el.removeAttribute('data-autoscrolling');
    }
  };

  const commitScrollState = () => {
    const vp = viewportRef.current;
    let start = false;
    let end = false;
    if (vp && content) {
      start = vp.scrollTop > o.threshold;
      end = contentExtent() - vp.scrollTop - vp.clientHeight > o.threshold;
    }
    const top = vp ? vp.scrollTop : 0;
    const scrolledUp = top < lastScrollTop - TOLERANCE;
    lastScrollTop = top;
    if (o.autoScroll && !end && mode !== 'settling-jump' && mode !== 'anchored-to-message') mode = 'following-bottom';
    else if (mode === 'following-bottom' && end && scrolledUp && !autoscrolling) mode = 'free-scrolling';
    const published = mode === 'following-bottom' ? { start, end: false } : { start, end };
    writeAttributes(published);
    stateStore.setSnapshot(published);
  };

  const scheduleStateCommit = () => {
    if (stateFrame !== null) return;
    stateFrame = requestAnimationFrame(() => {
      stateFrame = null;
      commitScrollState();
    });
  };

  const markAutoscrolling = () => {
    if (autoscrollTimer !== null) clearTimeout(autoscrollTimer);
    if (!autoscrolling) {
      autoscrolling = true;
      commitScrollState();
    }
    autoscrollTimer = setTimeout(() => {
      autoscrollTimer = null;
      autoscrolling = false;
      commitScrollState();
    }, AUTOSCROLL_HOLD_MS);
  };

  const sizeSpacer = (h: number) => {
    if (!spacer) return;
    const height = Math.ceil(Math.max(0, h));
    if (height === spacerHeight) return;
    spacerHeight = height;
    spacer.hidden = height === 0;
    spacer.style.height = `${height}px`;
    spacer.style.marginTop = height > 0 ? `${-spacerGap}px` : '';
  };

  const moveViewport = (offset: number, behavior: ScrollBehavior = 'auto', withMark = false) => {
    const vp = viewportRef.current;
    if (!vp) return;
    const target = Math.max(0, offset);
    if (Math.abs(vp.scrollTop - target) <= TOLERANCE) {
      vp.scrollTop = target;
      commitScrollState();
      return;
    }
    if (withMark) markAutoscrolling();
    vp.scrollTo({ top: target, behavior });
    scheduleStateCommit();
  };

  // ---- visibility ----------------------------------------------------------
  const syncVisibility = () => {
    const vp = viewportRef.current;
    if (!vp || !content) {
      visibilityStore.setSnapshot(EMPTY_VISIBILITY);
      return;
    }
    const rect = vp.getBoundingClientRect();
    const line = rect.top + o.margin + o.peek;
    const visible: string[] = [];
    let anchor: string | null = null;
    for (const item of items()) {
      const id = item.getAttribute('data-message-id');
      if (id === null) continue;
      const r = item.getBoundingClientRect();
      if (r.bottom > line && r.top < rect.bottom) visible.push(id);
      if (isAnchor(item) && r.top <= line + TOLERANCE) anchor = id;
    }
    visibilityStore.setSnapshot(visible.length || anchor ? { currentAnchorId: anchor, visibleMessageIds: visible } : EMPTY_VISIBILITY);
  };
  const scheduleVisibilitySync = () => {
    if (!tracking || !visibilityStore.hasListeners() || visibilityFrame !== null) return;
    visibilityFrame = requestAnimationFrame(() => {
      visibilityFrame = null;
      syncVisibility();
    });
  };

  // ---- restore point -------------------------------------------------------
  const captureRestorePoint = () => {
    const vp = viewportRef.current;
    restore = null;
    if (!vp || !content) return;
    const rect = vp.getBoundingClientRect();
    for (const item of items()) {
      if (!item.hasAttribute('data-message-id')) continue;
      const r = item.getBoundingClientRect();
      if (r.bottom > rect.top && r.top < rect.bottom) {
        restore = { element: item, viewportTop: r.top - rect.top };
        return;
      }
    }
  };
  const restorePrependPosition = () => {
    const vp = viewportRef.current;
    if (!restore || !vp || !restore.element.isConnected) return;
    const now = restore.element.getBoundingClientRect().top - vp.getBoundingClientRect().top;
    const delta = now - restore.viewportTop;
    if (Math.abs(delta) <= TOLERANCE) return;
    vp.scrollTop += delta;
    restore.viewportTop = restore.element.getBoundingClientRect().top - vp.getBoundingClientRect().top;
    scheduleStateCommit();
    scheduleVisibilitySync();
  };

  // ---- operations ----------------------------------------------------------
  const targetOffset = (el: Element, align: ScrollAlign, m: number) => {
    const vp = viewportRef.current!;
    const { ps, pe } = spacer ? paddings(spacer.parentElement) : { ps: 0, pe: 0 };
    const offset = offsetOf(el);
    const h = el.getBoundingClientRect().height;
    const C = vp.clientHeight;
    const S = vp.scrollTop;
    switch (align) {
      case 'center':
        return offset - ps - (Math.max(0, C - ps - pe) - h) / 2 - m;
      case 'end':
        return offset - C + h + pe + m;
      case 'nearest':
        if (offset >= S + ps && offset + h <= S + C - pe) return S;
        if (offset < S + ps) return offset - ps - m;
        return offset + h - C + pe + m;
      default:
        return offset - ps - m;
    }
  };

  const scrollToElement = (
    el: Element,
    options: ScrollToMessageOptions = {},
    keepPreviousPeek = false,
  ): boolean => {
    const vp = viewportRef.current;
    if (!vp || !content || !content.contains(el)) return false;
    const m = (options.scrollMargin ?? o.margin) + (keepPreviousPeek ? o.peek : 0);
    const target = targetOffset(el, options.align ?? 'start', m);
    sizeSpacer(target + vp.clientHeight - contentExtent());
    restore = { element: el, viewportTop: el.getBoundingClientRect().top - vp.getBoundingClientRect().top };
    if (keepPreviousPeek) {
      mode = 'anchored-to-message';
      streamingTurn = el as HTMLElement;
    } else {
      mode = 'settling-jump';
      streamingTurn = null;
    }
    moveViewport(target, options.behavior ?? 'auto');
    scheduleVisibilitySync();
    return true;
  };

  const scrollToStart = (options: ScrollToOptions = {}) => {
    if (!viewportRef.current) return false;
    sizeSpacer(0);
    streamingTurn = null;
    mode = 'free-scrolling';
    moveViewport(0, options.behavior ?? 'auto');
    scheduleVisibilitySync();
    return true;
  };

  const scrollToEnd = (options: ScrollToOptions = {}) => {
    if (!viewportRef.current) return false;
    sizeSpacer(0);
    streamingTurn = null;
    mode = o.autoScroll ? 'following-bottom' : 'free-scrolling';
    moveViewport(maxScroll(), options.behavior ?? 'auto', true);
    scheduleVisibilitySync();
    return true;
  };

  const anchorNewTurn = (el: Element) => scrollToElement(el, { align: 'start' }, true);

  const reanchor = () => {
    if (!streamingTurn || !streamingTurn.isConnected || mode !== 'anchored-to-message') return false;
    return anchorNewTurn(streamingTurn);
  };

  const flushPendingScrollToMessage = (): boolean => {
    if (!pendingJump) return false;
    const el = messages.get(pendingJump.messageId);
    if (!el) return false;
    const { options } = pendingJump;
    if (!scrollToElement(el, options)) return false;
    pendingJump = null;
    captureRestorePoint();
    return true;
  };

  const requestPendingFrame = () => {
    if (pendingFrame !== null) return;
    pendingFrame = requestAnimationFrame(() => {
      pendingFrame = null;
      flushPendingScrollToMessage();
    });
  };

  const scrollToMessage = (messageId: string, options: ScrollToMessageOptions = {}) => {
    const el = messages.get(messageId);
    if (el) {
      defaultApplied = true;
      if (scrollToElement(el, options)) pendingJump = null;
      else pendingJump = { messageId, options };
      return true;
    }
    if (itemCount === 0) {
      pendingJump = { messageId, options };
      defaultApplied = true;
      return true;
    }
    return false;
  };

  const applyDefaultPosition = (): boolean => {
    const position = o.defaultScrollPosition;
    if (!position || defaultApplied || items().length === 0) return false;
    const vp = viewportRef.current;
    let scrolled = false;
    if (position === 'last-anchor') {
      const anchors = items().filter(isAnchor);
      const anchor = anchors[anchors.length - 1];
      if (!anchor || !content || !vp) scrolled = scrollToEnd({ behavior: 'auto' });
      else if (contentExtent() - offsetOf(anchor) <= vp.clientHeight) scrolled = scrollToEnd({ behavior: 'auto' });
      else scrolled = anchorNewTurn(anchor);
    } else if (position === 'end') scrolled = scrollToEnd({ behavior: 'auto' });
    else scrolled = scrollToStart({ behavior: 'auto' });
    if (scrolled) defaultApplied = true;
    return scrolled;
  };

  const followOrCommit = () => {
    if (mode === 'following-bottom' && o.autoScroll) scrollToEnd();
    else {
      commitScrollState();
      scheduleVisibilitySync();
    }
  };

  // An anchor that takes the place of one that left in the same change with the same key (a sent turn
  // replaced by its stored copy when the history is reloaded) is that turn: already handled, and held
  // in its stead when it was the held one.
  const adoptReplacedAnchors = (list: HTMLElement[]) => {
    const now = new Set(list);
    const before = new Set(previousItems);
    const gone = previousItems.filter((el) => isAnchor(el) && anchorKey(el) !== null && !now.has(el));
    for (const el of list) {
      if (gone.length === 0) return;
      if (!isAnchor(el) || before.has(el)) continue;
      const index = gone.findIndex((old) => anchorKey(old) === anchorKey(el));
      if (index < 0) continue;
      const [replaced] = gone.splice(index, 1);
      handledAnchors.add(el);
      if (streamingTurn === replaced) streamingTurn = el;
    }
  };

  const handleContentChange = () => {
    if (!content) return;
    const list = items();
    const previousCount = itemCount;
    const previousFirst = firstItem;
    itemCount = list.length;
    firstItem = list[0] ?? null;
    adoptReplacedAnchors(list);

    if (flushPendingScrollToMessage()) {
      // a remembered jump was made
    } else if (previousCount === 0) {
      const byDefault = applyDefaultPosition();
      const toEnd = !byDefault && list.length > 0 && o.autoScroll ? scrollToEnd() : false;
      if (!byDefault && !toEnd) {
        commitScrollState();
        scheduleVisibilitySync();
      }
    } else if (previousFirst && list.indexOf(previousFirst as HTMLElement) > 0 && preserveScrollOnPrependRef.current) {
      restorePrependPosition();
    } else if (list.length > previousCount) {
      const added = list.slice(previousCount).filter(isAnchor);
      if (added.length === 0) followOrCommit();
      else if (o.autoScroll && mode === 'following-bottom' && added.length >= 2) scrollToEnd();
      else anchorNewTurn(added[0]);
    } else if (list.length === previousCount) {
      const fresh = list.find((el) => isAnchor(el) && !handledAnchors.has(el));
      if (fresh) anchorNewTurn(fresh);
      else followOrCommit();
    } else followOrCommit();
    // Every anchor present now has been seen: a later swap of one item at the same count holds only a turn that is new.
    for (const el of list) if (isAnchor(el)) handledAnchors.add(el);
    previousItems = list;
    captureRestorePoint();
  };

  const handleResize = () => {
    if (mode === 'following-bottom' && o.autoScroll) {
      scrollToEnd();
      return;
    }
    const before = spacerHeight;
    if (reanchor()) {
      if (o.autoScroll && before > 0 && spacerHeight === 0) scrollToEnd();
      return;
    }
    scheduleStateCommit();
    scheduleVisibilitySync();
  };

  // Scrolling to the end resizes nothing while the spacer is empty, so it may run while sizes are being
  // reported, before the frame is painted: no frame shows the view short of its end.
  const followResize = () => {
    if (mode !== 'following-bottom' || !o.autoScroll || spacerHeight !== 0) return false;
    scrollToEnd();
    return true;
  };

  const userScrollIntent = () => {
    if (mode === 'following-bottom' || mode === 'anchored-to-message' || mode === 'settling-jump') {
      streamingTurn = null;
      mode = 'free-scrolling';
    }
  };

  const syncAfterScroll = () => {
    commitScrollState();
    scheduleVisibilitySync();
    captureRestorePoint();
  };

  const registerMessage = (messageId: string, element: HTMLElement | null, previous: HTMLElement | null) => {
    if (element) {
      messages.set(messageId, element);
      scheduleVisibilitySync();
      if (pendingJump?.messageId === messageId) requestPendingFrame();
      return;
    }
    if (previous && messages.get(messageId) === previous) {
      messages.delete(messageId);
      scheduleVisibilitySync();
    }
  };

  const observeVisibility = () => {
    if (!viewportRef.current || !visibilityStore.hasListeners()) return;
    tracking = true;
    scheduleVisibilitySync();
  };
  const unobserveVisibility = () => {
    if (visibilityFrame !== null) cancelAnimationFrame(visibilityFrame);
    visibilityFrame = null;
    tracking = false;
    visibilityStore.setSnapshot(EMPTY_VISIBILITY);
  };
  // Visibility is measured only while someone subscribes.
  const subscribeVisibility = visibilityStore.subscribe.bind(visibilityStore);
  visibilityStore.subscribe = (listener, onFirst, onLast) =>
    subscribeVisibility(
      listener,
      () => {
        onFirst?.();
        queueMicrotask(observeVisibility);
      },
      () => {
        onLast?.();
        unobserveVisibility();
      },
    );

  return {
    handleContentChange,
    handleResize,
    followResize,
    observeVisibility,
    unobserveVisibility,
    preserveScrollOnPrependRef,
    scrollToEnd,
    scrollToStart,
    scrollToMessage,
    registerMessage,
    setContentElement: (el) => {
      content = el;
    },
    setRootElement: (el) => {
      root = el;
      writeAttributes(stateStore.getSnapshot());
    },
    setSpacerElement: (el) => {
      spacer = el;
      if (el?.parentElement) {
        const s = style(el.parentElement);
        spacerGap = finite(s.rowGap === 'normal' ? s.gap : s.rowGap);
      }
    },
    setViewportElement: (el) => {
      viewportRef.current = el;
      writeAttributes(stateStore.getSnapshot());
    },
    stateStore,
    visibilityStore,
    syncAfterScroll,
    userScrollIntent,
    viewportRef,
    applyDefaultPosition,
    onAutoScrollSetting: () => {
      if (o.autoScroll && mode === 'following-bottom' && items().length > 0) scrollToEnd();
      else commitScrollState();
    },
    setOptions(next) {
      const position = next.defaultScrollPosition ?? 'end';
      if (position !== o.defaultScrollPosition) defaultApplied = false;
      o.autoScroll = next.autoScroll ?? false;
      o.defaultScrollPosition = position;
      o.threshold = next.scrollEdgeThreshold ?? 8;
      o.peek = next.scrollPreviousItemPeek ?? 64;
      o.margin = next.scrollMargin ?? 0;
    },
    dispose() {
      for (const frame of [stateFrame, visibilityFrame, pendingFrame]) if (frame !== null) cancelAnimationFrame(frame);
      stateFrame = visibilityFrame = pendingFrame = null;
      if (autoscrollTimer !== null) clearTimeout(autoscrollTimer);
      autoscrollTimer = null;
      tracking = false;
      handledAnchors = new WeakSet();
      previousItems = [];
    },
    mode: () => mode,
  };
}

/** One controller for the life of the provider; the options are re-read on every render. */
export function useMessageScrollerController(options: ScrollerOptions): MessageScrollerController {
  const ref = useRef<MessageScrollerController | null>(null);
  if (!ref.current) ref.current = createMessageScrollerController(options);
  const controller = ref.current;
  controller.setOptions(options);
  return useMemo(() => controller, [controller]);
}
