import type { ReactNode } from 'react';

/** A failure in the destructive colour, announced to assistive technology; nothing when there is none. */
export function ErrorLine({ children }: { children: ReactNode }) {
  if (children === null || children === undefined || children === false || children === '') return null;
  return (
    <p className="error" role="alert">
      {children}
    </p>
  );
}
