import { createContext } from 'react';

/** What a new note starts from: the project, the kind of content, its name and the selected text. */
export interface NoteOrigin {
  projectUuid: string;
  source: string;
  sourceLabel: string | null;
  /** Trimmed; null when nothing was selected. */
  selectedText: string | null;
}

/** Opens the new-note dialog of the nearest NoteCapture; null outside one. */
export const NoteCaptureContext = createContext<((origin: NoteOrigin) => void) | null>(null);
