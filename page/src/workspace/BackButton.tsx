import { ArrowLeftIcon } from 'lucide-react';
import { Button } from '../lib/ui/button';

export function BackButton({ onClick }: { onClick: () => void }) {
  return (
    <Button variant="ghost" size="sm" onClick={onClick} className="shrink-0">
      <ArrowLeftIcon aria-hidden="true" />
      Back to chat
    </Button>
  );
}
