import { PanelLeftIcon } from 'lucide-react';
import { Button } from '../lib/ui/button';
import { onDragRegionMouseDown, onDragRegionPointerDown } from './dragRegion';

interface TitleBarProps {
  railOpen: boolean;
  onToggleRail: () => void;
}

/** The title strip; its left inset stays free for the window buttons drawn over the page. */
export function TitleBar({ railOpen, onToggleRail }: TitleBarProps) {
  const label = railOpen ? 'Collapse sidebar' : 'Expand sidebar';
  return (
    <div
      data-tavlo-drag-region
      onMouseDown={onDragRegionMouseDown}
      onPointerDown={onDragRegionPointerDown}
      className="col-span-2 flex touch-none items-center bg-rail text-rail-foreground select-none"
    >
      <div className="w-traffic-lights shrink-0 self-stretch" data-tavlo-drag-region />
      <Button
        variant="ghost"
        size="icon-sm"
        aria-label={label}
        title={label}
        onClick={onToggleRail}
        // No text, so no weight of its own: the medium weight buttons carry would cost a font lookup of
        // its own in the first frame.
        className="font-normal text-rail-muted hover:bg-rail-hover hover:text-rail-foreground"
      >
        <PanelLeftIcon />
      </Button>
    </div>
  );
}
