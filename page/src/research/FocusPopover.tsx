// What a run was asked to establish, behind an info button at the end of its row.
import { InfoPopover } from './InfoPopover';

export function FocusPopover({ name, focus, className }: { name: string; focus?: string | null; className?: string }) {
  const text = typeof focus === 'string' ? focus.trim() : '';
  return (
    <InfoPopover
      label={`What "${name}" was asked to establish`}
      title="What this run was asked to establish"
      align="end"
      className={className}
      contentClassName="w-72"
    >
      <div className="font-medium break-words">{name}</div>
      <p className="text-muted-foreground m-0 break-words whitespace-pre-wrap">{text || 'No description was captured for this run.'}</p>
    </InfoPopover>
  );
}
