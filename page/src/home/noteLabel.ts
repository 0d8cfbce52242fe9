import { noteSourceLabel } from '../lib/noteCapture/noteSources';
import type { Note } from '../lib/types';
import { nonEmptyText } from '../lib/utils';

/** What a note is called: its source's name, else its project's, else the kind of source. */
export function noteLabel(note: Pick<Note, 'sourceLabel' | 'projectName' | 'source'>): string {
  return (
    nonEmptyText(note.sourceLabel) ?? nonEmptyText(note.projectName) ?? noteSourceLabel(String(note.source)) ?? 'Note'
  );
}
