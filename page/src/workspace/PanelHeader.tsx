import type { ReactNode } from 'react';

/** The head of a right-column panel: an icon, a small upper-case title and the panel's button. */
export function PanelHeader({ icon, title, children }: { icon: ReactNode; title: string; children?: ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-2">
      <h2 className="text-muted-foreground m-0 flex items-center gap-1.5 text-[11px] font-semibold tracking-wider uppercase [&_svg]:size-3.5">
        {icon}
        {title}
      </h2>
      {children}
    </div>
  );
}
