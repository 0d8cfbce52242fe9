import { useEffect, useState } from 'react';
import { errorText } from '../lib/bridge';
import * as nativeApi from '../lib/nativeApi';
import type { Project } from '../lib/types';
import { ConfirmDialog } from '../lib/ui/confirm-dialog';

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
    <ConfirmDialog
      open={open}
      title={`Remove ${project?.name || 'this project'}?`}
      description="This removes the project from your workspace and all data is lost. You can add it again, but the intake will run from scratch — nothing gathered so far is restored."
      cancelLabel="Keep it"
      confirmLabel="Remove project"
      busy={removing}
      busyLabel="Removing…"
      error={error}
      onCancel={() => onOpenChange(false)}
      onConfirm={remove}
    />
  );
}
