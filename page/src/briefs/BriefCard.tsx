import type { BriefItem } from '../lib/types';
import { nonEmptyText } from '../lib/utils';

export interface BriefCardProps {
  item: BriefItem;
  open: boolean;
  /** The story's sanitised HTML, made at its first opening. */
  bodyHtml: string | undefined;
  onToggle: () => void;
}

/** One story: the summary button opens it to the full text. */
export function BriefCard({ item, open, bodyHtml, onToggle }: BriefCardProps) {
  const desk = nonEmptyText(item.categoryLabel);
  const excerpt = nonEmptyText(item.excerpt);
  return (
    <article className={open ? 'brief-card open' : 'brief-card'}>
      <button type="button" className="brief-summary" aria-expanded={open} onClick={onToggle}>
        {desk && (
          <span className="brief-meta">
            <span className="brief-cat">{desk}</span>
          </span>
        )}
        <span className="brief-title">{nonEmptyText(item.title) ?? 'Untitled'}</span>
        {excerpt && <span className="brief-excerpt">{excerpt}</span>}
      </button>
      {open &&
        (nonEmptyText(item.body) ? (
          <div className="md brief-body" dangerouslySetInnerHTML={{ __html: bodyHtml ?? '' }} />
        ) : (
          <p className="dim brief-body text-sm">No full story for this item.</p>
        ))}
    </article>
  );
}
