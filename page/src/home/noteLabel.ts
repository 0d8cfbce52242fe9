import { dayTimeLabel, type ClockOptions } from '../lib/dayTime';
import { noteSourceLabel } from '../lib/noteCapture/noteSources';
import type { Note } from '../lib/types';
import { nonEmptyText } from '../lib/utils';

/** What a note is called: its source's name, else its project's, else the kind of source. */
export function noteLabel(note: Pick<Note, 'sourceLabel' | 'projectName' | 'source'>): string {
  return (
    nonEmptyText(note.sourceLabel) ?? nonEmptyText(note.projectName) ?? noteSourceLabel(String(note.source)) ?? 'Note'
  );
}

/** When a note was made, as its row and its dialog show it (the app's one day-and-time rule). */
export function noteTime(createdAt: string | null | undefined, options?: ClockOptions): string {
  return dayTimeLabel(createdAt, options);
}
