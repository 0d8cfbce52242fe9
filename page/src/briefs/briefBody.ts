import { createMarkdownConverter, sanitizeServiceHtml } from '../lib/markdown';

// A private converter, so the defaults hold whatever options other code gives the shared one:
// GitHub-flavoured Markdown, no break for a single line end, no pedantic mode.
const converter = createMarkdownConverter();

/** A story's full text as sanitised HTML. Stories carry no citations, so no citation marking. */
export function renderBriefBody(body: string | null | undefined): string {
  return sanitizeServiceHtml(converter.parse(body ?? '', { async: false }));
}
