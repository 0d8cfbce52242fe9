import { Suspense, useRef, useState, type ReactNode } from 'react';
import { ChevronDownIcon, HomeIcon, PlusIcon } from 'lucide-react';
import { useWallet } from '../billing/useWallet';
import { useLoadAfterPaint } from '../lib/afterPaint';
import { loadOnce } from '../lib/loadOnce';
import type { Project, UserProfile } from '../lib/types';
import { cn } from '../lib/utils';
import { Collapsible, CollapsibleContent, CollapsibleTrigger } from '../lib/ui/collapsible';
import { readBriefGroupOpen, saveBriefGroupOpen } from './briefGroupState';
import { RemoveProjectDialog } from './featureViews';
import { ProjectOptionsButton } from './ProjectOptionsButton';
import type { Desk, Route } from './route';
import { UserMenu } from './UserMenu';

export interface RailProps {
  route: Route;
  onNavigate: (route: Route) => void;
  projects: Project[] | null;
  /** Why the project list could not be loaded; shown instead of a misleading empty list. */
  projectsError: string | null;
  briefCategories: Desk[];
  briefCategoriesError: string | null;
  onAddProject: () => void;
  pinnedUuids: ReadonlySet<string>;
  onTogglePin: (uuid: string) => void;
  /** A project was removed through the rail's Delete. */
  onProjectRemoved: (uuid: string) => void;
  profile: UserProfile | null;
  onHelp: () => void;
  onSignOut: () => void;
}

const entryClasses =
  'flex w-full min-w-0 items-center gap-2 rounded-md px-2.5 py-1.5 text-left text-sm text-rail-foreground hover:bg-rail-hover aria-[current=page]:bg-rail-active aria-[current=page]:font-semibold focus-visible:outline-2 focus-visible:outline-rail-foreground';

function RailEntry({ current, onClick, title, children, className }: {
  current: boolean;
  onClick: () => void;
  title?: string;
  children: ReactNode;
  className?: string;
}) {
  return (
    <button
      type="button"
      className={cn(entryClasses, className)}
      aria-current={current ? 'page' : undefined}
      title={title}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

function SectionLabel({ children }: { children: ReactNode }) {
  return <span className="text-[11px] font-semibold tracking-wider text-muted-foreground uppercase">{children}</span>;
}

const loadProjectRowMenu = loadOnce(() => import('./ProjectRowMenu').then((module) => module.ProjectRowMenu));

export function Rail(props: RailProps) {
  const { route, onNavigate, projects, projectsError, briefCategories, briefCategoriesError } = props;
  const [briefOpen, setBriefOpen] = useState(readBriefGroupOpen);
  const [toRemove, setToRemove] = useState<Project | null>(null);
  const { wallet } = useWallet();

  const setGroupOpen = (open: boolean) => {
    setBriefOpen(open);
    saveBriefGroupOpen(open);
  };

  return (
    <aside className="flex min-h-0 flex-col border-r border-rail-border bg-rail text-rail-foreground">
      <nav aria-label="Primary" className="flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto px-2.5 py-3">
        <RailEntry current={route.view === 'home'} onClick={() => onNavigate({ view: 'home' })}>
          <HomeIcon className="size-4 shrink-0 text-rail-muted" aria-hidden="true" />
          Home
        </RailEntry>

        <section className="flex flex-col gap-0.5">
          <div className="flex h-7 items-center justify-between px-2.5">
            <SectionLabel>Projects</SectionLabel>
            {projects && projects.length > 0 && (
              <button
                type="button"
                aria-label="Add project"
                title="Add project"
                onClick={props.onAddProject}
                className="flex size-6 items-center justify-center rounded-md text-rail-muted hover:bg-rail-hover hover:text-rail-foreground"
              >
                <PlusIcon className="size-3.5" />
              </button>
            )}
          </div>
          <ProjectList {...props} onDelete={setToRemove} />
          {projectsError && (
            <p className="error px-2.5 py-1 !text-xs [overflow-wrap:anywhere]" role="alert">
              {projectsError}
            </p>
          )}
        </section>

        <Collapsible open={briefOpen} onOpenChange={setGroupOpen} className="flex flex-col gap-0.5">
          <CollapsibleTrigger className="flex h-7 items-center justify-between rounded-md px-2.5 hover:bg-rail-hover">
            <SectionLabel>Daily Brief</SectionLabel>
            <ChevronDownIcon
              className={cn('size-3.5 text-rail-muted transition-transform', !briefOpen && '-rotate-90')}
              aria-hidden="true"
            />
          </CollapsibleTrigger>
          <CollapsibleContent className="overflow-hidden data-[state=closed]:animate-collapsible-up data-[state=open]:animate-collapsible-down">
            <RailEntry
              current={route.view === 'briefs' && route.category === 'all'}
              onClick={() => onNavigate({ view: 'briefs', category: 'all' })}
            >
              All Stories
            </RailEntry>
            {briefCategories.map((desk) => (
              <RailEntry
                key={desk.category}
                title={desk.label}
                current={route.view === 'briefs' && route.category === desk.category}
                onClick={() => onNavigate({ view: 'briefs', category: desk.category })}
              >
                <span className="truncate">{desk.label}</span>
              </RailEntry>
            ))}
          </CollapsibleContent>
          {/* Outside the collapsible part, so a failed load shows while the group is closed too. */}
          {briefCategoriesError && (
            <p className="error px-2.5 py-1 !text-xs [overflow-wrap:anywhere]" role="alert">
              {briefCategoriesError}
            </p>
          )}
        </Collapsible>
      </nav>

      {toRemove && (
        <Suspense fallback={null}>
          <RemoveProjectDialog
            project={toRemove}
            open
            onOpenChange={(open) => !open && setToRemove(null)}
            onRemoved={(uuid) => {
              setToRemove(null);
              props.onProjectRemoved(uuid);
            }}
          />
        </Suspense>
      )}

      <UserMenu
        profile={props.profile}
        balance={wallet ? wallet.balance : null}
        onSettings={() => onNavigate({ view: 'settings' })}
        onBilling={() => onNavigate({ view: 'billing' })}
        onHelp={props.onHelp}
        onSignOut={props.onSignOut}
      />
    </aside>
  );
}

function ProjectList({
  route,
  onNavigate,
  projects,
  projectsError,
  pinnedUuids,
  onTogglePin,
  onDelete,
}: RailProps & { onDelete: (project: Project) => void }) {
  // Each row's options are a plain button until the menus' code has come, after the first paint; a
  // row asked for before then opens its menu as it arrives, and the focus moves to the menu's trigger.
  const { value: RowMenu, error: menuError, loadNow: loadMenus } = useLoadAfterPaint(loadProjectRowMenu);
  const [openFirst, setOpenFirst] = useState<string | null>(null);
  const focusedStandIn = useRef<string | null>(null);
  const askForMenu = (row: string) => {
    setOpenFirst(row);
    loadMenus();
  };

  if (projects === null) return projectsError ? null : <p className="px-2.5 py-1 text-sm text-muted-foreground">Loading…</p>;
  if (projects.length === 0) return projectsError ? null : <p className="px-2.5 py-1 text-sm text-muted-foreground">No Projects</p>;
  return (
    <>
      <ul className="m-0 flex list-none flex-col gap-0.5 p-0">
        {projects.map((project, i) => {
          const uuid = project.uuid;
          const name = project.name || 'Untitled project';
          const ticker = project.primaryEntity?.listing?.ticker;
          const pinned = uuid ? pinnedUuids.has(uuid) : false;
          const row = uuid ?? `project-${i}`;
          return (
            <li key={row} className="group/row relative flex items-center">
              <RailEntry
                current={route.view === 'project' && route.uuid === uuid}
                onClick={() => uuid && onNavigate({ view: 'project', uuid })}
                title={name}
                className="pr-8"
              >
                <span className="truncate">{name}</span>
                {ticker && (
                  <span className="shrink-0 rounded border border-rail-border px-1 font-mono text-[10.5px] text-[var(--ink-2)]">
                    {ticker}
                  </span>
                )}
              </RailEntry>
              {RowMenu ? (
                <RowMenu
                  name={name}
                  pinned={pinned}
                  uuid={uuid ?? null}
                  onOpen={() => uuid && onNavigate({ view: 'project', uuid })}
                  onTogglePin={() => uuid && onTogglePin(uuid)}
                  onDelete={() => onDelete(project)}
                  openAtOnce={openFirst === row}
                  onClosed={() => setOpenFirst(null)}
                  triggerRef={(button) => {
                    if (!button || focusedStandIn.current !== row) return;
                    focusedStandIn.current = null;
                    // Unless the user has moved on since the stand-in went.
                    if (document.activeElement === null || document.activeElement === document.body) button.focus();
                  }}
                />
              ) : (
                <ProjectOptionsButton
                  name={name}
                  ref={(button) => () => {
                    if (button === document.activeElement) focusedStandIn.current = row;
                  }}
                  onClick={(e) => {
                    e.stopPropagation();
                    askForMenu(row);
                  }}
                  onKeyDown={(e) => {
                    if (e.key !== 'ArrowDown') return;
                    e.preventDefault();
                    askForMenu(row);
                  }}
                />
              )}
            </li>
          );
        })}
      </ul>
      {openFirst !== null && menuError && (
        <p className="error px-2.5 py-1 !text-xs [overflow-wrap:anywhere]" role="alert">
          {`The project's options could not be shown: ${menuError}`}
        </p>
      )}
    </>
  );
}
