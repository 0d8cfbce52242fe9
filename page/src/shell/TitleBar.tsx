import type { MouseEvent } from 'react';
import { PanelLeftIcon } from 'lucide-react';
import { startWindowDragging, toggleWindowMaximize } from '../lib/plugins';
import { Button } from '../lib/ui/button';

interface TitleBarProps {
  railOpen: boolean;
  onToggleRail: () => void;
}

// A press on the strip itself (not on its button) drags the window; a double press maximises or
// restores it. Failures change nothing visible, so they are dropped.
function onStripMouseDown(event: MouseEvent<HTMLElement>) {
  if (event.button !== 0 || !(event.target as HTMLElement).hasAttribute('data-tavlo-drag-region')) return;
  event.preventDefault();
  const move = event.detail === 2 ? toggleWindowMaximize : startWindowDragging;
  move().catch(() => undefined);
}

/** The title strip; its left inset stays free for the window buttons drawn over the page. */
export function TitleBar({ railOpen, onToggleRail }: TitleBarProps) {
  const label = railOpen ? 'Collapse sidebar' : 'Expand sidebar';
  return (
    <div
      data-tavlo-drag-region
      onMouseDown={onStripMouseDown}
      className="col-span-2 flex items-center bg-rail text-rail-foreground select-none"
    >
      <div className="w-traffic-lights shrink-0 self-stretch" data-tavlo-drag-region />
      <Button
        variant="ghost"
        size="icon-sm"
        aria-label={label}
        title={label}
        onClick={onToggleRail}
        className="text-rail-muted hover:bg-rail-hover hover:text-rail-foreground"
      >
        <PanelLeftIcon />
      </Button>
    </div>
  );
}
