// The confirmation before a removal: a title, what it removes, keep or remove.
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

interface Props {
  open: boolean;
  title: string;
  description: string;
  keepLabel: string;
  removeLabel: string;
  onKeep: () => void;
  onRemove: () => void;
}

export function ConfirmRemoval({ open, title, description, keepLabel, removeLabel, onKeep, onRemove }: Props) {
  return (
    <AlertDialog open={open} onOpenChange={(next) => !next && onKeep()}>
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>{title}</AlertDialogTitle>
          <AlertDialogDescription>{description}</AlertDialogDescription>
        </AlertDialogHeader>
        <AlertDialogFooter>
          <AlertDialogCancel>{keepLabel}</AlertDialogCancel>
          <AlertDialogAction variant="destructive" onClick={onRemove}>
            {removeLabel}
          </AlertDialogAction>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
