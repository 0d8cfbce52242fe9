import { useState } from 'react';
import { PanelRightIcon, Trash2Icon } from 'lucide-react';
import type { Project } from '../lib/types';
import { Button } from '../lib/ui/button';
import { MonitorsPopover } from './MonitorsPopover';
import { ProjectDetailsDrawer } from './ProjectDetailsDrawer';
import { RemoveProjectDialog } from './RemoveProjectDialog';

export interface ProjectHeaderToolsProps {
  item: Project;
  onRemoved: () => void;
}

/** The open project's tools at the end of the header row: monitors, removal, details. */
export function ProjectHeaderTools({ item, onRemoved }: ProjectHeaderToolsProps) {
  const [removeOpen, setRemoveOpen] = useState(false);
  const [detailsOpen, setDetailsOpen] = useState(false);
  return (
    <div data-slot="project-header-tools" className="flex items-center gap-0.5">
      {item.uuid && <MonitorsPopover projectUuid={item.uuid} />}
      <Button
        variant="ghost"
        size="icon-sm"
        className="text-muted-foreground hover:text-destructive"
        aria-label="Remove project"
        title="Remove project"
        onClick={() => setRemoveOpen(true)}
      >
        <Trash2Icon />
      </Button>
      <Button
        variant="ghost"
        size="icon-sm"
        className="text-muted-foreground"
        aria-label="Project details"
        title="Project details"
        onClick={() => setDetailsOpen(true)}
      >
        <PanelRightIcon />
      </Button>
      <RemoveProjectDialog project={item} open={removeOpen} onOpenChange={setRemoveOpen} onRemoved={() => onRemoved()} />
      <ProjectDetailsDrawer project={item} open={detailsOpen} onOpenChange={setDetailsOpen} />
    </div>
  );
}
