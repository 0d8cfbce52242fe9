// One turn of the project chat. Memoised: a streamed delta or an appended turn renders the chat
// again, and the turns that did not change are skipped.
import { memo } from 'react';
import { dayTimeLabel, fullDateTimeLabel } from '../lib/dayTime';
import { MessageScroller } from '../lib/messageScroller/MessageScroller';
import { NotableRegion } from '../lib/noteCapture/NotableRegion';
import { ErrorLine } from '../lib/ui/error-line';
import { cn } from '../lib/utils';
import { RecommendedProducts } from './RecommendedProducts';
import type { RenderedTurn } from './renderedTurns';
import { SourceList } from './SourceList';
import { SuggestedDocument, type StartedDocument } from './SuggestedDocument';
import type { ChatTurn, ReportItem } from './types';

export function TurnTime({ createdAt, align }: { createdAt?: string | null; align: 'start' | 'end' }) {
  const label = dayTimeLabel(createdAt);
  if (!label || !createdAt) return null;
  return (
    <div
      className={cn('text-muted-foreground text-[11px]', align === 'end' && 'text-right')}
      title={fullDateTimeLabel(createdAt)}
    >
      {label}
    </div>
  );
}

interface Props {
  turn: ChatTurn;
  /** Classes of the scroller item (the newest exchange is always laid out). */
  className?: string;
  rendered: RenderedTurn | undefined;
  projectName: string;
  projectUuid: string;
  reportsBySku: Map<string, ReportItem>;
  started: StartedDocument | undefined;
  onStarted: (turnCuid: string, doc: StartedDocument) => void;
  isCurrentProject: (projectUuid: string) => boolean;
  onOpenDocument?: (cuid: string) => void;
  onOpenReport?: (report: ReportItem) => void;
  onOpenArtifact?: (cuid: string) => void;
}

export const ChatTurnItem = memo(function ChatTurnItem({
  turn,
  className,
  rendered,
  projectName,
  projectUuid,
  reportsBySku,
  started,
  onStarted,
  isCurrentProject,
  onOpenDocument,
  onOpenReport,
  onOpenArtifact,
}: Props) {
  if (turn.role === 'user')
    return (
      <MessageScroller.Item messageId={turn.cuid} scrollAnchor anchorKey={turn.content} className={className}>
        <div className="flex flex-col items-end gap-1">
          <div className="bg-primary text-primary-foreground max-w-[80%] rounded-2xl px-4 py-2 text-[15px] whitespace-pre-wrap">
            {turn.content}
          </div>
          <TurnTime createdAt={turn.createdAt} align="end" />
        </div>
      </MessageScroller.Item>
    );
  return (
    <MessageScroller.Item messageId={turn.cuid} className={className}>
      <div className="flex flex-col gap-3">
        <NotableRegion source="chat" label={projectName} projectUuid={projectUuid}>
          <div className="md" dangerouslySetInnerHTML={{ __html: rendered?.html ?? '' }} />
        </NotableRegion>
        <ErrorLine role={undefined}>{turn.errorMessage}</ErrorLine>
        <SourceList sources={rendered?.sources ?? NO_SOURCES} onOpenDocument={onOpenDocument} />
        <RecommendedProducts
          products={turn.recommendedProducts}
          projectUuid={projectUuid}
          reportsBySku={reportsBySku}
          onOpenReport={onOpenReport}
        />
        {turn.suggestedDocument && (
          <SuggestedDocument
            suggestion={turn.suggestedDocument}
            projectUuid={projectUuid}
            started={started}
            onStarted={(doc) => onStarted(turn.cuid, doc)}
            onOpenArtifact={onOpenArtifact}
            isCurrentProject={isCurrentProject}
          />
        )}
        <TurnTime createdAt={turn.createdAt} align="start" />
      </div>
    </MessageScroller.Item>
  );
});

const NO_SOURCES: never[] = [];
