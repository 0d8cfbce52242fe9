// Moving the window by the page's own title strip; also drawn by the sign-in screen, so it stays
// free of the UI kit.
import type { MouseEvent } from 'react';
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
  const startX = event.clientX;
  const startY = event.clientY;
  // On window, not the strip: the pointer leaves the strip as soon as it moves.
  const onMove = (move: globalThis.MouseEvent) => {
    if ((move.buttons & 1) === 0) return stop();
    if (Math.hypot(move.clientX - startX, move.clientY - startY) < DRAG_THRESHOLD_PX) return;
    stop();
    startWindowDragging().catch(() => undefined);
  };
  const stop = () => {
    window.removeEventListener('mousemove', onMove);
    window.removeEventListener('mouseup', stop);
  };
  window.addEventListener('mousemove', onMove);
  window.addEventListener('mouseup', stop);
}

/** The window's title strip while the sign-in screen shows: only a place to drag the window by. */
export function BareTitleStrip() {
  return (
    <div
      data-tavlo-drag-region
      onMouseDown={onDragRegionMouseDown}
      className="fixed inset-x-0 top-0 h-titlebar select-none"
    />
  );
}
