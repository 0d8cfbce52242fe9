import { useContext, useRef, type KeyboardEvent, type ReactNode } from 'react';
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

  const region = useRef<HTMLDivElement>(null);

  const newNote = () => {
    if (!openNote) return;
    const selected = selectedText() || selectedAtClick.current;
    // The dialog gives the focus back to what had it as it opened: the region, not the menu's item.
    region.current?.focus({ preventScroll: true });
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
          ref={region}
          tabIndex={0}
          className={cn('rounded-sm focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-ring', className)}
          data-note-source={source}
          data-note-label={label ?? undefined}
          data-note-project={projectUuid ?? undefined}
          onContextMenu={() => {
            selectedAtClick.current = selectedText();
          }}
          onKeyDown={openMenuByKey}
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

/**
 * The menu key and Shift+F10 open the region's menu by themselves: not every engine turns them into
 * a context-menu event for the focused element (WebKitGTK leaves that to the toolkit, which never
 * sees keys the page was sent directly). The menu opens at the region's top corner.
 */
function openMenuByKey(event: KeyboardEvent<HTMLDivElement>) {
  const menuKey = event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey);
  if (!menuKey || event.target !== event.currentTarget) return;
  event.preventDefault();
  const box = event.currentTarget.getBoundingClientRect();
  event.currentTarget.dispatchEvent(
    new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.left + 8, clientY: box.top + 8 }),
  );
}
