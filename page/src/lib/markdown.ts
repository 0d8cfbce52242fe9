// Service Markdown to sanitised HTML, with citation links marked for the
// preview popover. The only producer of HTML from service text on the page.
import DOMPurify from 'dompurify';
import { marked } from 'marked';

// Service text quotes third-party pages, so nothing in it may restyle the app or take input: no
// style elements or attributes and no form controls, except the disabled checkboxes of task lists.
// A private instance keeps the hook away from any other sanitiser use.
const purifier = DOMPurify();
purifier.addHook('uponSanitizeElement', (node, data) => {
  if (data.tagName !== 'input') return;
  const element = node as Element;
  if (element.getAttribute('type')?.toLowerCase() === 'checkbox' && element.hasAttribute('disabled')) return;
  element.parentNode?.removeChild(element);
});
// An image the service gave no text for is taken as decoration, so readers skip its file name.
purifier.addHook('afterSanitizeAttributes', (node) => {
  if (node.nodeName === 'IMG' && !node.hasAttribute('alt')) node.setAttribute('alt', '');
});
const SERVICE_HTML_POLICY = {
  FORBID_TAGS: ['style', 'form', 'button', 'select', 'textarea'],
  FORBID_ATTR: ['style'],
};

/** Sanitises HTML made from service text; every insertion of service HTML goes through it. */
export function sanitizeServiceHtml(html: string): string {
  return purifier.sanitize(html, SERVICE_HTML_POLICY) as string;
}

export interface MarkdownOptions {
  breaks?: boolean;
  gfm?: boolean;
}

// A bold lead-in at a line's start (after indentation and an optional list
// marker) glued to the next word: "**Revenue**Grew 12%".
const LEADING_BOLD = /^([ \t]*(?:[-*+][ \t]+|[0-9]+\.[ \t]+)?\*\*[^*\n]+\*\*)(?=[A-Za-z0-9])/gm;

/** Puts a line feed after a leading bold run glued to the following word. */
export function breakAfterLeadingBold(text: string): string {
  // `m` only knows \n and \r as line ends, so cut at the Unicode separators too.
  return text
    .split(/(\r\n|\n|\r|\u2028|\u2029)/)
    .map((piece, i) => (i % 2 === 1 ? piece : piece.replace(LEADING_BOLD, '$1\n')))
    .join('');
}

// index, one separator, then the shortest label without a line break, trailing space.
const CITATION_TEXT = /^\s*([0-9]+)\s*[•\-–—]\s*([^\n\r\u2028\u2029]+?)\s*$/u;

/** Marks anchors whose text reads "<index> <separator> <label>" as citations. */
export function markCitationLinks(html: string): string {
  const doc = new DOMParser().parseFromString(html, 'text/html');
  for (const anchor of Array.from(doc.querySelectorAll('a[href]'))) {
    const match = CITATION_TEXT.exec(anchor.textContent ?? '');
    if (!match) continue;
    const [, index, label] = match;
    anchor.setAttribute('data-citation', '');
    anchor.setAttribute('data-index', index);
    anchor.setAttribute('data-label', label);
    anchor.textContent = label;
  }
  return doc.body.innerHTML;
}

export function renderMarkdown(text: string, options: MarkdownOptions = {}): string {
  const breaks = options.breaks ?? true;
  const gfm = options.gfm ?? true;
  const html = marked.parse(breakAfterLeadingBold(text), { async: false, breaks, gfm }) as string;
  return markCitationLinks(sanitizeServiceHtml(html));
}
