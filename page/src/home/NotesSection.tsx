import { useEffect, useRef, useState } from 'react';
import * as nativeApi from '../lib/nativeApi';
import type { Note } from '../lib/types';
import { useLatestLoad } from '../lib/useLatestLoad';
import { useLoadAfterPaint } from '../lib/afterPaint';
import { loadOnce } from '../lib/loadOnce';
import { ErrorLine } from '../lib/ui/error-line';
import { NoteRow } from './NoteRow';

const loadNoteDialogs = loadOnce(() => import('./noteDialogs'));

/** The answer's notes; entries that are not records have nothing to show. */
const notesOf = (notes: unknown): Note[] =>
  Array.isArray(notes) ? notes.filter((note): note is Note => note !== null && typeof note === 'object') : [];

export interface NotesSectionProps {
  onOpenProject: (uuid: string) => void;
}

/** The user's notes: read once per showing, viewed, edited and deleted in place. */
export function NotesSection({ onOpenProject }: NotesSectionProps) {
  const section = useRef<HTMLElement>(null);
  const [notes, setNotes] = useState<Note[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  // The same failure again inside the open dialog, where the user is looking.
  const [dialogError, setDialogError] = useState<string | null>(null);
  const [viewing, setViewing] = useState<Note | null>(null);
  const [editing, setEditing] = useState<Note | null>(null);
  const [editText, setEditText] = useState('');
  const [saving, setSaving] = useState(false);
  const [toDelete, setToDelete] = useState<Note | null>(null);
  const [deleting, setDeleting] = useState(false);
  const listLoad = useLatestLoad();
  const saveLoad = useLatestLoad();
  const deleteLoad = useLatestLoad();
  // The dialogs come after the first paint; one opened before then shows as they arrive.
  const { value: dialogs, error: dialogsError, loadNow: loadDialogs } = useLoadAfterPaint(loadNoteDialogs);
  const anOpenDialog = viewing !== null || editing !== null || toDelete !== null;

  useEffect(() => {
    listLoad.run(nativeApi.notesList, {
      onValue: (answer) => setNotes(notesOf(answer?.notes)),
      onError: setError,
    });
    return listLoad.cancel;
  }, [listLoad]);

  const view = (note: Note) => {
    setViewing(note);
    loadDialogs();
  };

  const startEditing = (note: Note) => {
    loadDialogs();
    setViewing(null);
    setDialogError(null);
    setEditing(note);
    setEditText(note.body ?? '');
  };

  const failed = (message: string) => {
    setError(message);
    setDialogError(message);
  };

  const askDelete = (note: Note) => {
    loadDialogs();
    setDialogError(null);
    setToDelete(note);
  };

  const saveEdit = () => {
    const body = editText.trim();
    if (!editing || !body) return;
    setSaving(true);
    setError(null);
    setDialogError(null);
    saveLoad.run(() => nativeApi.noteUpdate(editing.cuid, body).finally(() => setSaving(false)), {
      onValue: (answer) => {
        const updated = answer?.note;
        if (updated) setNotes((list) => list?.map((note) => (note.cuid === updated.cuid ? updated : note)) ?? list);
        setEditing(null);
      },
      onError: failed,
    });
  };

  const confirmDelete = () => {
    if (!toDelete) return;
    const { cuid } = toDelete;
    setDeleting(true);
    setError(null);
    setDialogError(null);
    deleteLoad.run(() => nativeApi.noteRemove(cuid).finally(() => setDeleting(false)), {
      onValue: () => {
        setNotes((list) => list?.filter((note) => note.cuid !== cuid) ?? list);
        setToDelete(null);
      },
      onError: failed,
    });
  };

  return (
    <section ref={section} tabIndex={-1} data-slot="notes-section" className="mt-3 flex flex-col gap-3 rounded-md focus-visible:outline-2 focus-visible:outline-offset-4 focus-visible:outline-ring">
      <h2>Notes</h2>
      {notes === null ? (
        <p className="dim">Loading…</p>
      ) : notes.length === 0 ? (
        <p className="dim">Highlight anything in chat, a report, or a document and save it as a note — it'll show up here.</p>
      ) : (
        <ul className="m-0 flex list-none flex-col gap-3 p-0">
          {notes.map((note) => (
            <NoteRow
              key={note.cuid}
              note={note}
              onView={() => view(note)}
              onEdit={() => startEditing(note)}
              onDelete={() => askDelete(note)}
            />
          ))}
        </ul>
      )}
      <ErrorLine>{error}</ErrorLine>

      {anOpenDialog && dialogsError && <ErrorLine>{`The note could not be opened: ${dialogsError}`}</ErrorLine>}
      {dialogs && (
        <>
          <dialogs.NoteViewDialog note={viewing} onClose={() => setViewing(null)} onEdit={startEditing} onOpenProject={onOpenProject} />
          <dialogs.EditNoteDialog
            open={editing !== null}
            text={editText}
            onTextChange={setEditText}
            saving={saving}
            error={dialogError}
            onSave={saveEdit}
            onClose={() => setEditing(null)}
          />
          {/* Stays open while the removal runs and after it fails: the list under the overlay is hard to read. */}
          <dialogs.ConfirmDialog
            open={toDelete !== null}
            title="Delete this note?"
            description="This can't be undone."
            cancelLabel="Keep it"
            confirmLabel="Delete"
            busy={deleting}
            busyLabel="Deleting…"
            error={dialogError}
            onConfirm={confirmDelete}
            focusAfterClose={() => section.current}
            onCancel={() => setToDelete(null)}
          />
        </>
      )}
    </section>
  );
}
