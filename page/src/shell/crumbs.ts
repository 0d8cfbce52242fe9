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
