import { PencilIcon } from 'lucide-react';
import { NoteSourceIcon } from '../lib/noteCapture/noteSources';
import type { Note } from '../lib/types';
import { nonEmptyText } from '../lib/utils';
import { Button } from '../lib/ui/button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../lib/ui/dialog';
import { noteLabel, noteTime } from './noteLabel';

export interface NoteViewDialogProps {
  /** The dialog is open while a note is given. */
  note: Note | null;
  onClose: () => void;
  onEdit: (note: Note) => void;
  onOpenProject: (uuid: string) => void;
}

/** One note in full: its text, the passage it was taken from, and the ways on. */
export function NoteViewDialog({ note, onClose, onEdit, onOpenProject }: NoteViewDialogProps) {
  return (
    <Dialog open={note !== null} onOpenChange={(open) => !open && onClose()}>
      {note && (
        <DialogContent className="sm:max-w-xl">
          <DialogHeader>
            <DialogTitle className="flex min-w-0 items-center gap-2 pr-6 leading-snug">
              <NoteSourceIcon source={note.source} className="text-muted-foreground size-4 shrink-0" />
              <span className="min-w-0 break-words">{noteLabel(note)}</span>
            </DialogTitle>
            <DialogDescription>{noteTime(note.createdAt)}</DialogDescription>
          </DialogHeader>
          <p className="m-0 max-h-[40vh] overflow-y-auto text-sm leading-relaxed break-words whitespace-pre-wrap">{nonEmptyText(note.body)}</p>
          {nonEmptyText(note.selectedText) && (
            <blockquote className="border-border text-muted-foreground m-0 max-h-[30vh] overflow-y-auto border-l-2 pl-3 text-sm italic break-words whitespace-pre-wrap">
              {`“${note.selectedText}”`}
            </blockquote>
          )}
          <DialogFooter className="sm:justify-between">
            <Button variant="outline" onClick={() => onEdit(note)}>
              <PencilIcon aria-hidden="true" />
              Edit
            </Button>
            <Button
              variant="outline"
              className="max-w-full min-w-0"
              onClick={() => {
                onOpenProject(note.projectUuid);
                onClose();
              }}
            >
              <span className="truncate">{`Open ${nonEmptyText(note.projectName) ?? ''}`}</span>
            </Button>
          </DialogFooter>
        </DialogContent>
      )}
    </Dialog>
  );
}
