import { useMemo, useRef } from 'react';
import { renderMarkdown } from '../lib/markdown';
import { groupCitations } from './format';
import type { ChatSource, ChatTurn } from './types';

export interface RenderedTurn {
  html: string;
  sources: ChatSource[];
}

interface Entry {
  content: string;
  citations: string;
  view: RenderedTurn;
}

/**
 * The rendered answers of a turn list by turn `cuid`. Entries whose content and citations did not
 * change are kept (the same object), so a new turn list converts only new or changed answers: a
 * send's optimistic turn and a history reload leave the earlier answers as they are.
 */
export function useRenderedTurns(turns: ChatTurn[]): Map<string, RenderedTurn> {
  const kept = useRef(new Map<string, Entry>());
  return useMemo(() => {
    const entries = new Map<string, Entry>();
    for (const turn of turns) {
      if (turn.role === 'user') continue;
      const content = turn.content ?? '';
      const citations = JSON.stringify(turn.citations ?? []);
      const earlier = kept.current.get(turn.cuid);
      entries.set(
        turn.cuid,
        earlier && earlier.content === content && earlier.citations === citations
          ? earlier
          : { content, citations, view: { html: renderMarkdown(content), sources: groupCitations(turn.citations) } },
      );
    }
    kept.current = entries;
    return new Map(Array.from(entries, ([cuid, entry]) => [cuid, entry.view]));
  }, [turns]);
}
