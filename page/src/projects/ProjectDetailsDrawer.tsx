import { Drawer, DrawerContent, DrawerDescription, DrawerHeader, DrawerTitle } from '../lib/ui/drawer';
import type { Project } from '../lib/types';
import { cn } from '../lib/utils';
import { detailSections } from './projectDetails';

export interface ProjectDetailsDrawerProps {
  project: Project;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

/** Everything the page holds about a project, in sections of label and value. */
export function ProjectDetailsDrawer({ project, open, onOpenChange }: ProjectDetailsDrawerProps) {
  const entity = project.primaryEntity ?? null;
  const description = typeof entity?.description === 'string' ? entity.description : '';
  const note = typeof entity?.interpretationNote === 'string' ? entity.interpretationNote : '';
  return (
    <Drawer direction="right" open={open} onOpenChange={onOpenChange}>
      <DrawerContent className="overflow-y-auto">
        <DrawerHeader>
          <DrawerTitle className="text-lg break-words">{project.name || 'Untitled project'}</DrawerTitle>
          <DrawerDescription>Everything held for this project.</DrawerDescription>
        </DrawerHeader>
        <div className="flex flex-col gap-5 px-4 pb-6">
          {detailSections(project).map((section) => (
            <section key={section.title} className="flex flex-col gap-2">
              <h3 className="m-0 text-[11px] font-semibold tracking-wider text-muted-foreground uppercase">{section.title}</h3>
              <dl className="m-0 grid grid-cols-[8.5rem_1fr] gap-x-3 gap-y-1.5 text-sm">
                {section.rows.map((row) => (
                  <div key={row.label} className="contents">
                    <dt className="text-muted-foreground">{row.label}</dt>
                    <dd className={cn('m-0 min-w-0 break-words', row.mono && 'font-mono text-[13px]')}>{row.value}</dd>
                  </div>
                ))}
              </dl>
            </section>
          ))}
          {description && (
            <section className="flex flex-col gap-2">
              <h3 className="m-0 text-[11px] font-semibold tracking-wider text-muted-foreground uppercase">Description</h3>
              <p className="m-0 text-sm">{description}</p>
            </section>
          )}
          {note && (
            <section className="flex flex-col gap-2">
              <h3 className="m-0 text-[11px] font-semibold tracking-wider text-muted-foreground uppercase">
                Notes from the intake
              </h3>
              <p className="m-0 text-sm text-muted-foreground">{note}</p>
            </section>
          )}
        </div>
      </DrawerContent>
    </Drawer>
  );
}
