import { Fragment, type ReactNode } from 'react';
import type { Crumb } from './route';

interface BreadcrumbsProps {
  crumbs: Crumb[];
  /** Tools of the open project, shown at the right end. */
  tools?: ReactNode;
}

export function Breadcrumbs({ crumbs, tools }: BreadcrumbsProps) {
  return (
    <div className="flex min-w-0 items-center gap-3 border-b bg-background px-6 text-sm">
      <nav aria-label="Breadcrumb" className="flex min-w-0 flex-1 items-center gap-2">
        {crumbs.map((crumb, i) => (
          <Fragment key={i}>
            {i > 0 && <span className="text-muted-foreground" aria-hidden="true">/</span>}
            {crumb.action ? (
              <button type="button" className="truncate text-muted-foreground hover:text-foreground" onClick={crumb.action}>
                {crumb.label}
              </button>
            ) : (
              <span className="truncate font-semibold text-foreground" aria-current="page">
                {crumb.label}
              </span>
            )}
          </Fragment>
        ))}
      </nav>
      {tools}
    </div>
  );
}
