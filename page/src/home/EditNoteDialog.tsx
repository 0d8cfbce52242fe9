import { useId } from 'react';
import { LoaderCircleIcon } from 'lucide-react';
import { Button } from '../lib/ui/button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../lib/ui/dialog';
import { ErrorLine } from '../lib/ui/error-line';
import { Textarea } from '../lib/ui/textarea';

export interface EditNoteDialogProps {
  open: boolean;
  text: string;
  onTextChange: (text: string) => void;
  saving: boolean;
  onSave: () => void;
  /** The last failure, repeated here because the list under the overlay is hard to read. */
  error: string | null;
  onClose: () => void;
}

/** Rewrites a note's text; closing it while saving is ignored. */
export function EditNoteDialog({ open, text, onTextChange, saving, onSave, error, onClose }: EditNoteDialogProps) {
  const titleId = useId();
  return (
    <Dialog open={open} onOpenChange={(next) => !next && !saving && onClose()}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle id={titleId}>Edit Note</DialogTitle>
          <DialogDescription className="sr-only">Change the note's text and save it.</DialogDescription>
        </DialogHeader>
        <Textarea
          rows={6}
          aria-labelledby={titleId}
          autoFocus
          value={text}
          onChange={(event) => onTextChange(event.target.value)}
          className="field-sizing-fixed max-h-[50vh]"
        />
        <ErrorLine>{error}</ErrorLine>
        <DialogFooter>
          <Button variant="outline" disabled={saving} onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={saving || !text.trim()} onClick={onSave}>
            {saving && <LoaderCircleIcon className="animate-spin" aria-hidden="true" />}
            Save
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
