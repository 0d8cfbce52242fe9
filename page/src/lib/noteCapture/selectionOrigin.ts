import type { NoteOrigin } from './NoteCaptureContext';

export interface PlacedSelection {
  /** Viewport point the floating button sits above: the middle of the selection's top edge. */
  x: number;
  y: number;
  origin: NoteOrigin;
}

/**
 * Where a selection can become a note: only where it began counts, so a selection that starts in a
 * notable region and runs out of it qualifies, and one that runs into a region from outside does not.
 * Null when the selection is empty, has no range, starts outside every region or has no size.
 */
export function placeSelection(selection: Selection | null): PlacedSelection | null {
  if (!selection) return null;
  const text = selection.toString().trim();
  if (!text || selection.rangeCount === 0) return null;

  const anchor = selection.anchorNode;
  const start = anchor instanceof Element ? anchor : (anchor?.parentElement ?? null);
  const region = start?.closest('[data-note-source]');
  if (!region) return null;

  const rect = selection.getRangeAt(0).getBoundingClientRect();
  if (rect.width === 0 && rect.height === 0) return null;

  return {
    x: rect.left + rect.width / 2,
    y: rect.top,
    origin: {
      projectUuid: region.getAttribute('data-note-project') ?? '',
      source: region.getAttribute('data-note-source') ?? '',
      sourceLabel: region.getAttribute('data-note-label'),
      selectedText: text,
    },
  };
}
