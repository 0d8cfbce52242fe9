// A rail row's menu: its own chunk, which the rail asks for once the frame is painted. The menu's
// code (Radix's menu and floating-ui) was more than a quarter of the frame's chunk, and the first frame
// shows none of it.
import type { Ref } from 'react';
import { DownloadIcon, ExternalLinkIcon, PinIcon, PinOffIcon, Trash2Icon } from 'lucide-react';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../lib/ui/dropdown-menu';
import { ProjectOptionsButton } from './ProjectOptionsButton';

export interface ProjectRowMenuProps {
  name: string;
  pinned: boolean;
  /** Null for a record without an id: only what needs none stays enabled. */
  uuid: string | null;
  onOpen: () => void;
  onTogglePin: () => void;
  onDelete: () => void;
  /** The user asked for this menu before its code was there: it opens as it mounts. */
  openAtOnce: boolean;
  triggerRef: Ref<HTMLButtonElement>;
  onClosed: () => void;
}

export function ProjectRowMenu({ name, pinned, uuid, onOpen, onTogglePin, onDelete, openAtOnce, triggerRef, onClosed }: ProjectRowMenuProps) {
  return (
    <DropdownMenu defaultOpen={openAtOnce} onOpenChange={(open) => !open && onClosed()}>
      <DropdownMenuTrigger asChild>
        <ProjectOptionsButton name={name} ref={triggerRef} onClick={(e) => e.stopPropagation()} />
      </DropdownMenuTrigger>
      <DropdownMenuContent>
        <DropdownMenuItem onSelect={onOpen}>
          <ExternalLinkIcon /> Open
        </DropdownMenuItem>
        <DropdownMenuItem disabled={!uuid} onSelect={onTogglePin}>
          {pinned ? <PinOffIcon /> : <PinIcon />} {pinned ? 'Unpin' : 'Pin'}
        </DropdownMenuItem>
        <DropdownMenuItem disabled>
          <DownloadIcon /> Download
        </DropdownMenuItem>
        <DropdownMenuItem variant="destructive" disabled={!uuid} onSelect={onDelete}>
          <Trash2Icon /> Delete
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
