import { useContext, useRef, type ReactNode } from 'react';
import { StickyNoteIcon } from 'lucide-react';
import { ContextMenu, ContextMenuContent, ContextMenuItem, ContextMenuTrigger } from '../ui/context-menu';
import { cn } from '../utils';
import { NoteCaptureContext } from './NoteCaptureContext';
import type { NoteSource } from './noteSources';

export interface NotableRegionProps {
  source: NoteSource;
  label?: string | null;
  projectUuid?: string | null;
  className?: string;
  children: ReactNode;
}

/**
 * Marks service-written content the user may turn into a note. The data attributes let the
 * selection watcher of NoteCapture place a selection; the context menu offers "New Note" directly.
 */
export function NotableRegion({ source, label, projectUuid, className, children }: NotableRegionProps) {
  const openNote = useContext(NoteCaptureContext);
  // Should the menu taking the focus drop the selection (jsdom does), what it was at the click still counts.
  const selectedAtClick = useRef('');
  const selectedText = () => document.getSelection()?.toString().trim() ?? '';

  const newNote = () => {
    if (!openNote) return;
    const selected = selectedText() || selectedAtClick.current;
    openNote({
      projectUuid: projectUuid ?? '',
      source,
      sourceLabel: label ?? null,
      selectedText: selected || null,
    });
  };

  return (
    <ContextMenu modal={false}>
      <ContextMenuTrigger asChild>
        {/* A tab stop, so the menu key or Shift+F10 opens the menu without a pointer. */}
        <div
          tabIndex={0}
          className={cn('rounded-sm focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-ring', className)}
          data-note-source={source}
          data-note-label={label ?? undefined}
          data-note-project={projectUuid ?? undefined}
          onContextMenu={() => {
            selectedAtClick.current = selectedText();
          }}
        >
          {children}
        </div>
      </ContextMenuTrigger>
      <ContextMenuContent>
        <ContextMenuItem onSelect={newNote}>
          <StickyNoteIcon aria-hidden="true" />
          New Note
        </ContextMenuItem>
      </ContextMenuContent>
    </ContextMenu>
  );
}
