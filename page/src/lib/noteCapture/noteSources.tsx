// The vocabulary of note sources, shared by note capture and the home view's notes.
import type { ComponentType } from 'react';
import { FileTextIcon, MessageSquareIcon, type LucideProps } from 'lucide-react';

export type NoteSource = 'chat' | 'report' | 'document';

export const NOTE_SOURCE_LABELS: Record<NoteSource, string> = {
  chat: 'Chat',
  report: 'Research',
  document: 'Document',
};

export const NOTE_SOURCE_ICONS: Record<NoteSource, ComponentType<LucideProps>> = {
  chat: MessageSquareIcon,
  report: FileTextIcon,
  document: FileTextIcon,
};

const isNoteSource = (source: string): source is NoteSource => Object.hasOwn(NOTE_SOURCE_LABELS, source);

/** The source's label, or null for a source outside the vocabulary. */
export function noteSourceLabel(source: string): string | null {
  return isNoteSource(source) ? NOTE_SOURCE_LABELS[source] : null;
}

/** The source's icon, drawn at the caller's size; nothing for a source outside the vocabulary. */
export function NoteSourceIcon({ source, ...props }: LucideProps & { source: string }) {
  if (!isNoteSource(source)) return null;
  const Icon = NOTE_SOURCE_ICONS[source];
  return <Icon aria-hidden="true" {...props} />;
}
