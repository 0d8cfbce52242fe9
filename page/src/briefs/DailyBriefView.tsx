import { useEffect, useState } from 'react';
import { desksFromBriefs } from '../lib/briefDesks';
import * as nativeApi from '../lib/nativeApi';
import type { BriefItem } from '../lib/types';
import { useLatestLoad } from '../lib/useLatestLoad';
import { nonEmptyText } from '../lib/utils';
import { BriefCard } from './BriefCard';
import { renderBriefBody } from './briefBody';
import { briefsOfDesk, groupBriefDays } from './briefDays';

export interface DailyBriefViewProps {
  /** A desk's category, or "all" for every desk. */
  category?: string;
}

/**
 * The daily brief: the stories of one desk by day. Loaded once per showing; changing the desk keeps
 * the loaded stories, the open cards and which of them were already reported read.
 */
export function DailyBriefView({ category = 'all' }: DailyBriefViewProps) {
  const [items, setItems] = useState<BriefItem[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [openCards, setOpenCards] = useState<ReadonlySet<number>>(new Set());
  // Card position in the whole list -> its body HTML; a card in here was reported read.
  const [bodies, setBodies] = useState<ReadonlyMap<number, string>>(new Map());
  const load = useLatestLoad();

  useEffect(() => {
    load.run(() => nativeApi.briefsList(50), {
      onValue: (answer) => setItems(Array.isArray(answer?.items) ? answer.items : []),
      onError: setError,
    });
    return load.cancel;
  }, [load]);

  const toggle = (index: number, item: BriefItem) => {
    const next = new Set(openCards);
    if (next.delete(index)) {
      setOpenCards(next);
      return;
    }
    next.add(index);
    setOpenCards(next);
    if (!bodies.has(index)) {
      setBodies(new Map(bodies).set(index, renderBriefBody(nonEmptyText(item.body))));
      nativeApi.briefsMarkRead(item);
    }
  };

  const desk = category === 'all' ? null : desksFromBriefs({ items: items ?? [] }).find((d) => d.category === category);
  const stories = items ? briefsOfDesk(items, category) : [];
  return (
    <>
      <div className="view-head">
        <h1>{desk?.label ?? 'Daily Brief'}</h1>
        <p className="dim">
          {category === 'all'
            ? 'Sourced, cross-checked stories from Tavlo’s daily research desks.'
            : 'Stories from this desk, sourced and cross-checked.'}
        </p>
      </div>
      {error ? (
        <p role="alert" className="error">{error}</p>
      ) : items === null ? (
        <p className="dim">Loading today's brief…</p>
      ) : stories.length === 0 ? (
        <p className="dim">No brief items in this desk yet.</p>
      ) : (
        groupBriefDays(stories).map((day, at) => (
          <section key={`${at}-${day.label}`} className="brief-day">
            <h2 className="brief-day-head">{day.label}</h2>
            {day.items.map(({ index, item }) => (
              <BriefCard
                key={index}
                item={item}
                open={openCards.has(index)}
                bodyHtml={bodies.get(index)}
                onToggle={() => toggle(index, item)}
              />
            ))}
          </section>
        ))
      )}
    </>
  );
}
