import { useEffect, useState } from 'react';
import { errorText } from '../lib/bridge';
import * as nativeApi from '../lib/nativeApi';
import type { Project } from '../lib/types';
import {
  AlertDialog,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from '../lib/ui/alert-dialog';
import { Button } from '../lib/ui/button';

export interface RemoveProjectDialogProps {
  project: Project | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onRemoved: (uuid: string) => void;
}

/** Asks before a project goes; stays open with the error when the removal fails. */
export function RemoveProjectDialog({ project, open, onOpenChange, onRemoved }: RemoveProjectDialogProps) {
  const [removing, setRemoving] = useState(false);
  const [error, setError] = useState<string | null>(null);

  // A new opening starts clean: an earlier attempt's error may belong to another project.
  useEffect(() => {
    if (open) setError(null);
  }, [open]);

  const remove = () => {
    const uuid = project?.uuid;
    if (!uuid || removing) return;
    setRemoving(true);
    setError(null);
    // Not dropped when the dialog goes away meanwhile: a removal that happened is always reported.
    nativeApi.projectsRemove(uuid).then(
      () => {
        setRemoving(false);
        onOpenChange(false);
        onRemoved(uuid);
      },
      (reason: unknown) => {
        setRemoving(false);
        setError(errorText(reason));
      },
    );
  };

  return (
    <AlertDialog open={open} onOpenChange={(next) => !removing && onOpenChange(next)}>
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle className="break-words">Remove {project?.name || 'this project'}?</AlertDialogTitle>
          <AlertDialogDescription>
            This removes the project from your workspace and all data is lost. You can add it again, but the intake
            will run from scratch — nothing gathered so far is restored.
          </AlertDialogDescription>
        </AlertDialogHeader>
        {error && (
          <p className="m-0 text-sm break-words text-destructive" role="alert">
            {error}
          </p>
        )}
        <AlertDialogFooter>
          <AlertDialogCancel disabled={removing}>Keep it</AlertDialogCancel>
          {/* A plain button, not the dialog's action: the dialog stays open until the removal has answered. */}
          <Button variant="destructive" disabled={removing} onClick={remove}>
            {removing ? 'Removing…' : 'Remove project'}
          </Button>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
