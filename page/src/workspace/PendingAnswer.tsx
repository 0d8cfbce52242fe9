// The answer being written: the status line until its first words, then its text, rendered at most
// every 120 ms (while the view follows the end, each rendering keeps it in view), and its sources so
// far. It follows the send itself, so what streams in renders this alone, not the chat and its history.
import { useMemo, useSyncExternalStore } from 'react';
import { useMessageScroller } from '../lib/messageScroller/MessageScroller';
import { chatSendText, chatSendView, subscribeChatSend } from './chatSend';
import { groupCitations, pendingStatusLine } from './format';
import { SourceList } from './SourceList';
import { Spinner } from './Spinner';
import { useThrottledMarkdown } from './useThrottledMarkdown';

export function PendingAnswer({ projectName, onOpenDocument }: { projectName: string; onOpenDocument?: (cuid: string) => void }) {
  const send = useSyncExternalStore(subscribeChatSend, chatSendView, chatSendView);
  const sources = useMemo(() => groupCitations(send?.citations), [send?.citations]);
  if (!send) return null;
  return (
    <div className="flex flex-col gap-3" data-slot="pending-answer">
      {!send.writing ? (
        <div className="text-muted-foreground flex items-center gap-2 text-sm">
          <Spinner />
          {pendingStatusLine(projectName, send.retrieval)}
        </div>
      ) : (
        <PendingAnswerText />
      )}
      <SourceList sources={sources} onOpenDocument={onOpenDocument} />
    </div>
  );
}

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
