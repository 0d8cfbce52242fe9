import type { ReactNode } from 'react';

/** Watches selections inside notable regions. Placeholder until note capture lands. */
export function NoteCapture({ children }: { children: ReactNode }) {
  return <>{children}</>;
}
