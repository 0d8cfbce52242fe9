// The text of the answer being written, rendered at most every 120 ms; while the view follows the
// end, each rendering keeps it in view. It follows the send itself, so a streamed delta renders this
// alone, not the chat and its history.
import { useSyncExternalStore } from 'react';
import { useMessageScroller } from '../lib/messageScroller/MessageScroller';
import { chatSendText, subscribeChatSend } from './chatSend';
import { useThrottledMarkdown } from './useThrottledMarkdown';

export function PendingAnswerText() {
  const text = useSyncExternalStore(subscribeChatSend, chatSendText, chatSendText);
  const scroller = useMessageScroller();
  const into = useThrottledMarkdown(text, () => {
    if (scroller.mode() === 'following-bottom') scroller.scrollToEnd();
  });
  return (
    <div>
      <div className="md" ref={into} />
      <span aria-hidden="true" className="inline-flex gap-1 pt-1">
        {[0, 1, 2].map((i) => (
          <span
            key={i}
            className="bg-muted-foreground size-1.5 animate-bounce rounded-full"
            style={{ animationDelay: `${i * 150}ms` }}
          />
        ))}
      </span>
    </div>
  );
}
