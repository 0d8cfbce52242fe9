import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { StickyNoteIcon } from 'lucide-react';
import { NewNoteDialog } from './NewNoteDialog';
import { NoteCaptureContext, type NoteOrigin } from './NoteCaptureContext';
import { placeSelection, type PlacedSelection } from './selectionOrigin';

/**
 * Turns selected service text into notes: watches the document's selection, shows a floating
 * "New Note" button above a selection that begins in a notable region, and owns the one dialog
 * that every NotableRegion inside it opens.
 */
export function NoteCapture({ children }: { children: ReactNode }) {
  const [button, setButton] = useState<PlacedSelection | null>(null);
  const [origin, setOrigin] = useState<NoteOrigin | null>(null);

  useEffect(() => {
    const place = () => setButton(placeSelection(document.getSelection()));
    document.addEventListener('selectionchange', place);
    return () => document.removeEventListener('selectionchange', place);
  }, []);

  const open = useCallback((next: NoteOrigin) => {
    setButton(null);
    setOrigin(next);
  }, []);

  return (
    <NoteCaptureContext.Provider value={open}>
      {children}
      {button &&
        createPortal(
          <button
            type="button"
            data-slot="note-capture-button"
            className="bg-popover text-popover-foreground border-border hover:bg-accent fixed z-50 inline-flex -translate-x-1/2 -translate-y-full items-center gap-1.5 rounded-full border px-3 py-1 text-xs font-medium shadow-md"
            style={{ left: button.x, top: button.y - 8 }}
            // The press itself opens the dialog: a full click would first take the selection away.
            onMouseDown={(event) => {
              event.preventDefault();
              open(button.origin);
            }}
          >
            <StickyNoteIcon className="size-3.5" aria-hidden="true" />
            New Note
          </button>,
          document.body,
        )}
      <NewNoteDialog origin={origin} onOpenChange={(isOpen) => !isOpen && setOrigin(null)} />
    </NoteCaptureContext.Provider>
  );
}
