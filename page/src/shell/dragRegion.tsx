// Moving the window by the page's own title strip; also drawn by the sign-in screen, so it stays
// free of the UI kit.
import type { MouseEvent, PointerEvent } from 'react';
import { startWindowDragging, toggleWindowMaximize } from '../lib/plugins';

// How far the pointer moves with the button held before the press becomes a window drag. Asking
// for the drag on the press itself would hand the pointer to the window manager at once, and the
// second press of a double click would never reach the page.
const DRAG_THRESHOLD_PX = 4;

/**
 * A press on a drag region itself (not on a control inside it) moves the window once the pointer
 * has travelled a few pixels; a double press maximises or restores it. Failures change nothing
 * visible, so they are dropped.
 */
export function onDragRegionMouseDown(event: MouseEvent<HTMLElement>) {
  if (event.button !== 0 || !(event.target as HTMLElement).hasAttribute('data-tavlo-drag-region')) return;
  event.preventDefault();
  // Every second press of a quick series toggles, so two double clicks in a row maximise and restore.
  if (event.detail > 0 && event.detail % 2 === 0) {
    toggleWindowMaximize().catch(() => undefined);
    return;
  }
  dragOnceMoved(event.clientX, event.clientY, 'mousemove', 'mouseup', {
    ours: () => true,
    held: (move) => (move.buttons & 1) !== 0,
  });
}

/**
 * A finger or a pen on a drag region moves the window the same way (a mouse is handled by the
 * press above, which also sees double presses). The strip takes no touch gestures of its own
 * (touch-action: none), so the browser does not claim the move for scrolling.
 */
export function onDragRegionPointerDown(event: PointerEvent<HTMLElement>) {
  if (event.pointerType === 'mouse' || !event.isPrimary) return;
  if (!(event.target as HTMLElement).hasAttribute('data-tavlo-drag-region')) return;
  const id = event.pointerId;
  dragOnceMoved(event.clientX, event.clientY, 'pointermove', 'pointerup', {
    ours: (other) => !('pointerId' in other) || other.pointerId === id,
    held: () => true,
  });
}

interface Follow<K extends 'mousemove' | 'pointermove'> {
  /** Whether an event comes from the pointer that pressed (other fingers are ignored). */
  ours: (event: Event) => boolean;
  /** Whether that pointer is still pressed. */
  held: (move: WindowEventMap[K]) => boolean;
}

/** Asks for the window drag once the pressing pointer has travelled the threshold while still down. */
function dragOnceMoved<K extends 'mousemove' | 'pointermove'>(
  startX: number,
  startY: number,
  moveType: K,
  endType: 'mouseup' | 'pointerup',
  { ours, held }: Follow<K>,
) {
  // On window, not the strip: the pointer leaves the strip as soon as it moves.
  const onMove = (move: WindowEventMap[K]) => {
    if (!ours(move)) return;
    if (!held(move)) return stop();
    if (Math.hypot(move.clientX - startX, move.clientY - startY) < DRAG_THRESHOLD_PX) return;
    stop();
    startWindowDragging().catch(() => undefined);
  };
  const onEnd = (end: Event) => {
    if (ours(end)) stop();
  };
  const stop = () => {
    window.removeEventListener(moveType, onMove);
    window.removeEventListener(endType, onEnd);
    window.removeEventListener('pointercancel', onEnd);
  };
  window.addEventListener(moveType, onMove);
  window.addEventListener(endType, onEnd);
  window.addEventListener('pointercancel', onEnd);
}

/** The window's title strip while the sign-in screen shows: only a place to drag the window by. */
export function BareTitleStrip() {
  return (
    <div
      data-tavlo-drag-region
      onMouseDown={onDragRegionMouseDown}
      onPointerDown={onDragRegionPointerDown}
      className="fixed inset-x-0 top-0 h-titlebar touch-none select-none"
    />
  );
}
