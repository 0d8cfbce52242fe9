import { useRef, type ReactNode } from 'react';
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from './alert-dialog';
import { canTakeFocusBack } from './dialog';
import { ErrorLine } from './error-line';

export interface ConfirmDialogProps {
  open: boolean;
  title: ReactNode;
  description: ReactNode;
  cancelLabel: ReactNode;
  confirmLabel: ReactNode;
  onCancel: () => void;
  onConfirm: () => void;
  /**
   * Given, the dialog waits for the action: it stays open, cannot be dismissed while `busy`, shows
   * `busyLabel` on the action and the last failure in `error`. Not given, it closes as the action
   * is chosen and the caller reports the outcome elsewhere.
   */
  busy?: boolean;
  busyLabel?: ReactNode;
  error?: string | null;
  /** Destructive (the default) for removals; "default" for an action that starts something. */
  tone?: 'destructive' | 'default';
  /** What the action concerns, shown under the description. */
  children?: ReactNode;
  /**
   * Where the focus goes when the dialog closes after its action (a list after a removal, the
   * composer after starting over); otherwise, and without this, it returns to the control that
   * opened the dialog.
   */
  focusAfterClose?: () => HTMLElement | null | undefined;
}

/** The one question before an action that cannot simply be taken back: what happens, keep or go ahead. */
export function ConfirmDialog({
  open,
  title,
  description,
  cancelLabel,
  confirmLabel,
  onCancel,
  onConfirm,
  busy,
  busyLabel,
  error,
  tone = 'destructive',
  children,
  focusAfterClose,
}: ConfirmDialogProps) {
  const waits = busy !== undefined;
  const opener = useRef<HTMLElement | null>(null);
  const confirmed = useRef(false);
  return (
    <AlertDialog open={open} onOpenChange={(next) => !next && !busy && onCancel()}>
      <AlertDialogContent
        onOpenAutoFocus={() => {
          opener.current = document.activeElement as HTMLElement | null;
          confirmed.current = false;
        }}
        onCloseAutoFocus={(event) => {
          // The dialog has no trigger of its own for the primitive to return to.
          const back = canTakeFocusBack(opener.current) ? opener.current : null;
          const target = (confirmed.current && focusAfterClose?.()) || back || focusAfterClose?.();
          if (!target) return;
          event.preventDefault();
          target.focus();
        }}
      >
        <AlertDialogHeader>
          <AlertDialogTitle className="break-words">{title}</AlertDialogTitle>
          <AlertDialogDescription>{description}</AlertDialogDescription>
        </AlertDialogHeader>
        {children}
        <ErrorLine className="whitespace-pre-line">{error}</ErrorLine>
        <AlertDialogFooter>
          <AlertDialogCancel disabled={busy}>{cancelLabel}</AlertDialogCancel>
          <AlertDialogAction
            variant={tone}
            disabled={busy}
            onClick={(event) => {
              if (waits) event.preventDefault();
              confirmed.current = true;
              onConfirm();
            }}
          >
            {busy && busyLabel !== undefined ? busyLabel : confirmLabel}
          </AlertDialogAction>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
