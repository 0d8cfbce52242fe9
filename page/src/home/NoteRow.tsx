import type { MouseEvent } from 'react';
import { PencilIcon, Trash2Icon } from 'lucide-react';
import { NoteSourceIcon } from '../lib/noteCapture/noteSources';
import type { Note } from '../lib/types';
import { nonEmptyText } from '../lib/utils';
import { Button } from '../lib/ui/button';
import { noteLabel, noteTime } from './noteLabel';

export interface NoteRowProps {
  note: Note;
  onView: () => void;
  onEdit: () => void;
  onDelete: () => void;
}

/** One note of the list: pressing the row shows it; its two buttons edit or delete it. */
export function NoteRow({ note, onView, onEdit, onDelete }: NoteRowProps) {
  // The buttons act alone: their presses must not also open the view dialog.
  const only = (action: () => void) => (event: MouseEvent) => {
    event.stopPropagation();
    action();
  };
  return (
    <li data-slot="note-row" className="flex min-w-0 flex-col gap-1">
      {/* A press anywhere on the card shows the note; the label is the card's keyboard control. */}
      <div
        onClick={onView}
        className="bg-card border-border hover:border-muted-foreground/50 has-[[data-note-open]:focus-visible]:outline-ring flex min-w-0 cursor-pointer flex-col gap-1 rounded-lg border px-4 py-3 transition-colors has-[[data-note-open]:focus-visible]:outline-2"
      >
        <div className="flex min-w-0 items-center gap-2">
          <NoteSourceIcon source={note.source} className="text-muted-foreground size-4 shrink-0" />
          <button
            type="button"
            data-note-open=""
            className="min-w-0 flex-1 cursor-pointer truncate rounded-none border-0 bg-transparent p-0 text-left text-sm font-medium outline-none"
          >
            {noteLabel(note)}
          </button>
          <Button variant="ghost" size="icon-sm" className="size-7" title="Edit" aria-label="Edit note" onClick={only(onEdit)}>
            <PencilIcon aria-hidden="true" />
          </Button>
          <Button
            variant="ghost"
            size="icon-sm"
            className="hover:text-destructive size-7"
            title="Delete"
            aria-label="Delete note"
            onClick={only(onDelete)}
          >
            <Trash2Icon aria-hidden="true" />
          </Button>
        </div>
        <p className="text-muted-foreground m-0 truncate text-sm">{nonEmptyText(note.body)}</p>
      </div>
      <span className="text-muted-foreground px-1 text-xs">{noteTime(note.createdAt)}</span>
    </li>
  );
}
