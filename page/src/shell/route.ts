// The page's route: a plain record in memory, never stored and never in a URL.
export type Route =
  | { view: 'home' }
  | { view: 'organizations' }
  | { view: 'projects'; intake?: boolean }
  | { view: 'project'; uuid: string }
  | { view: 'briefs'; category: string }
  | { view: 'billing' }
  | { view: 'settings' };

export type SessionState = 'loading' | 'signed-out' | 'waiting-for-browser' | 'signed-in';

export interface Crumb {
  label: string;
  action?: () => void;
}

export interface Desk {
  category: string;
  label: string;
}

export const HOME: Route = { view: 'home' };

export function sameRoute(a: Route, b: Route): boolean {
  if (a.view !== b.view) return false;
  if (a.view === 'project' && b.view === 'project') return a.uuid === b.uuid;
  if (a.view === 'briefs' && b.view === 'briefs') return a.category === b.category;
  if (a.view === 'projects' && b.view === 'projects') return Boolean(a.intake) === Boolean(b.intake);
  return true;
}
