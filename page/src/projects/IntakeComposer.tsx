import type { RefObject } from 'react';
import { ArrowUpIcon } from 'lucide-react';
import { Button } from '../lib/ui/button';
import { Textarea } from '../lib/ui/textarea';

export interface IntakeComposerProps {
  value: string;
  onChange: (value: string) => void;
  onSend: () => void;
  disabled: boolean;
  placeholder: string;
  inputRef: RefObject<HTMLTextAreaElement | null>;
}

/** The intake's text box: Enter sends, Shift+Enter breaks the line. */
export function IntakeComposer({ value, onChange, onSend, disabled, placeholder, inputRef }: IntakeComposerProps) {
  return (
    <div className="flex flex-col gap-1.5 pt-3">
      <div className="flex items-end gap-2 rounded-xl border bg-card p-2 shadow-xs focus-within:border-ring">
        <Textarea
          ref={inputRef}
          rows={1}
          value={value}
          disabled={disabled}
          placeholder={placeholder}
          aria-label="Message"
          onChange={(e) => onChange(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter' && !e.shiftKey && !e.nativeEvent.isComposing) {
              e.preventDefault();
              onSend();
            }
          }}
          className="max-h-40 min-h-9 resize-none border-0 bg-transparent px-2 py-1.5 shadow-none focus-visible:ring-0 dark:bg-transparent"
        />
        <Button size="icon-sm" aria-label="Send" disabled={disabled || value.trim() === ''} onClick={onSend}>
          <ArrowUpIcon />
        </Button>
      </div>
      <p className="m-0 text-center text-xs text-muted-foreground">
        Enter to send · Shift+Enter for a new line · nothing is saved until you confirm
      </p>
    </div>
  );
}
