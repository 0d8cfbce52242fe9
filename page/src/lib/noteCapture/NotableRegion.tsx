import type { ReactNode } from 'react';

export interface NotableRegionProps {
  source: 'chat' | 'report' | 'document';
  label?: string | null;
  projectUuid?: string | null;
  className?: string;
  children: ReactNode;
}

/** Marks content the user may turn into a note. Placeholder until note capture lands. */
export function NotableRegion({ source, label, projectUuid, className, children }: NotableRegionProps) {
  return (
    <div
      className={className}
      data-note-source={source}
      data-note-label={label ?? undefined}
      data-note-project={projectUuid ?? undefined}
    >
      {children}
    </div>
  );
}
