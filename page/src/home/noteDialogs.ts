// The notes' dialogs: a chunk of their own, which the notes ask for once they are painted. Their code
// (Radix's dialog with its focus trap and scroll lock) is a third of the signed-in frame's, and the
// first frame opens none of them.
export { ConfirmDialog } from '../lib/ui/confirm-dialog';
export { EditNoteDialog } from './EditNoteDialog';
export { NoteViewDialog } from './NoteViewDialog';
