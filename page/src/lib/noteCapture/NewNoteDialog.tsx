import { useState } from 'react';
import { LoaderCircleIcon } from 'lucide-react';
import * as nativeApi from '../nativeApi';
import { useLatestLoad } from '../useLatestLoad';
import { Button } from '../ui/button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../ui/dialog';
import { Textarea } from '../ui/textarea';
import type { NoteOrigin } from './NoteCaptureContext';
import { noteSourceLabel } from './noteSources';

export interface NewNoteDialogProps {
  /** The dialog is open while an origin is given. */
  origin: NoteOrigin | null;
  onOpenChange: (open: boolean) => void;
}

/** Proposes the selected text as a note, lets the user rewrite it and saves it with its origin. */
export function NewNoteDialog({ origin, onOpenChange }: NewNoteDialogProps) {
  const [text, setText] = useState('');
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [shownOrigin, setShownOrigin] = useState<NoteOrigin | null>(null);
  const save = useLatestLoad();

  // A new origin starts the text afresh from its selection and forgets the last failure.
  if (origin !== shownOrigin) {
    setShownOrigin(origin);
    if (origin) {
      setText(origin.selectedText ?? '');
      setError(null);
    }
  }

  const body = text.trim();
  const submit = () => {
    if (!origin || !body) return;
    setSaving(true);
    setError(null);
    save.run(
      () =>
        nativeApi
          .noteCreate({
            projectUuid: origin.projectUuid,
            body,
            source: origin.source,
            sourceLabel: origin.sourceLabel,
            selectedText: origin.selectedText,
          })
          .finally(() => setSaving(false)),
      { onValue: () => onOpenChange(false), onError: setError },
    );
  };

  const label = origin?.sourceLabel ? ` — ${origin.sourceLabel}` : '';
  return (
    <Dialog open={origin !== null} onOpenChange={(open) => !saving && onOpenChange(open)}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>New Note</DialogTitle>
          <DialogDescription>
            {`From ${noteSourceLabel(origin?.source ?? '') ?? origin?.source ?? ''}${label}. Edit it however you like before saving.`}
          </DialogDescription>
        </DialogHeader>
        <Textarea
          rows={6}
          autoFocus
          placeholder="Write your note…"
          value={text}
          onChange={(event) => setText(event.target.value)}
          className="field-sizing-fixed max-h-[50vh]"
        />
        {error && <p role="alert" className="text-destructive text-sm break-all">{error}</p>}
        <DialogFooter>
          <Button variant="outline" disabled={saving} onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button disabled={saving || !body} onClick={submit}>
            {saving && <LoaderCircleIcon className="animate-spin" aria-hidden="true" />}
            Save Note
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
