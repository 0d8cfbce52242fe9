import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from '../lib/ui/alert-dialog';

export interface DeleteNoteDialogProps {
  open: boolean;
  deleting: boolean;
  onConfirm: () => void;
  /** The last failure, repeated here because the list under the overlay is hard to read. */
  error: string | null;
  onClose: () => void;
}

/** Asks before a note goes; stays open while the removal runs and after it fails. */
export function DeleteNoteDialog({ open, deleting, onConfirm, error, onClose }: DeleteNoteDialogProps) {
  return (
    <AlertDialog open={open} onOpenChange={(next) => !next && !deleting && onClose()}>
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>Delete this note?</AlertDialogTitle>
          <AlertDialogDescription>This can't be undone.</AlertDialogDescription>
        </AlertDialogHeader>
        {error && <p className="text-destructive m-0 text-sm break-all">{error}</p>}
        <AlertDialogFooter>
          <AlertDialogCancel disabled={deleting}>Keep it</AlertDialogCancel>
          <AlertDialogAction
            variant="destructive"
            disabled={deleting}
            onClick={(event) => {
              event.preventDefault();
              onConfirm();
            }}
          >
            {deleting ? 'Deleting…' : 'Delete'}
          </AlertDialogAction>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
