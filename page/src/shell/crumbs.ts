import type { Project } from '../lib/types';
import type { Crumb, Desk, Route } from './route';

/** The breadcrumb header of a route. */
export function crumbsFor(
  route: Route,
  projects: Project[] | null,
  desks: Desk[],
  navigate: (route: Route) => void,
): Crumb[] {
  const toList = () => navigate({ view: 'projects' });
  switch (route.view) {
    case 'home':
      return [];
    case 'organizations':
      return [{ label: 'Organizations' }];
    case 'projects':
      return route.intake ? [{ label: 'Projects', action: toList }, { label: 'Add Project' }] : [{ label: 'Projects' }];
    case 'project': {
      const project = projects?.find((p) => p.uuid === route.uuid);
      return [{ label: 'Projects', action: toList }, { label: project?.name || 'Project' }];
    }
    case 'briefs': {
      const desk = desks.find((d) => d.category === route.category);
      if (!desk) return [{ label: 'Daily Brief' }];
      return [{ label: 'Daily Brief', action: () => navigate({ view: 'briefs', category: 'all' }) }, { label: desk.label }];
    }
    case 'billing':
      return [{ label: 'Billing' }];
    case 'settings':
      return [{ label: 'Settings' }];
  }
}

/**
 * The first-level heading of a view that shows no title of its own, for assistive technology: its
 * last crumb, or "Home" for the home view. Null where the view draws its own heading.
 */
export function unseenTitleOf(route: Route, crumbs: Crumb[]): string | null {
  if (route.view === 'home') return 'Home';
  if (route.view === 'project' || (route.view === 'projects' && route.intake)) return crumbs.at(-1)?.label ?? null;
  return null;
}
