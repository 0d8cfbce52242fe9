// Service Markdown to sanitised HTML, with citation links marked for the
// preview popover. The only producer of HTML from service text on the page.
import DOMPurify from 'dompurify';
import { Marked } from 'marked';

// Service text quotes third-party pages, so nothing in it may restyle the app or take input: no
// style elements or attributes, no classes (the app's own utility classes could lay a link over the
// window) nor ids, and no form controls, except the disabled checkboxes of task lists. The citation
// marks are added after this, so they stay.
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
  FORBID_ATTR: ['style', 'class', 'id'],
};

/** Sanitises HTML made from service text; every insertion of service HTML goes through it. */
export function sanitizeServiceHtml(html: string): string {
  return purifier.sanitize(html, SERVICE_HTML_POLICY) as string;
}

// JavaScriptCore (WebKitGTK) cannot compile marked's setext-heading rule and interprets it, walking
// the whole paragraph character by character at every block: two thirds of the lexing time there.
// A setext heading needs an underline line ("===", "---") before the paragraph's first blank line, so
// where there is none the rule is skipped (undefined: no heading here); elsewhere marked's own rule
// decides (false: fall back to it). The output is the same either way.
const SETEXT_UNDERLINE = /\n {0,3}(?:=+|-+)[ \t]*(?:\n|$)/;
const BLANK_LINE = /\n[ \t]*\n/;

function maySetextHeading(src: string): boolean {
  const blank = BLANK_LINE.exec(src);
  return SETEXT_UNDERLINE.test(blank ? src.slice(0, blank.index + 1) : src);
}

/** A private marked instance (its defaults are its own) that lexes quickly in every engine. */
export function createMarkdownConverter(): Marked {
  return new Marked({ tokenizer: { lheading: (src) => (maySetextHeading(src) ? false : undefined) } });
}

const marked = createMarkdownConverter();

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
  return finishHtml(html);
}

/** Steps 3 and 4 of the pipeline, shared by the whole and the streamed rendering. */
function finishHtml(html: string): string {
  return markCitationLinks(sanitizeServiceHtml(html));
}

// ---- streamed rendering ------------------------------------------------------------------------
//
// A growing answer rendered again and again: the blocks that later text can no longer change are
// converted once, and only the open end is converted again. The result is always exactly
// renderMarkdown of the whole text; where later text could change an earlier block (a reference
// definition it uses, raw HTML across blocks), the stream converts everything again.

/** What one rendering changed: drop what was shown unless `keep`, append `settled`, replace the open end by `open`. */
export interface MarkdownStreamUpdate {
  keep: boolean;
  settled: string;
  open: string;
}

type Links = Record<string, { href: string | null; title: string | null }>;
type LinkToken = { type: string; raw: string; tag?: string; href?: string; title?: string; codeBlockStyle?: string };

// Blocks that no following line can change once another block follows them.
const closedOnceFollowed = (token: LinkToken) =>
  token.type === 'heading' || token.type === 'hr' || (token.type === 'code' && token.codeBlockStyle !== 'indented');
// Blocks that later lines can still join after a blank line (list items, indented code).
const continuesAfterBlank = (token: LinkToken) =>
  token.type === 'list' || (token.type === 'code' && token.codeBlockStyle === 'indented');
const endsWithBlankLine = (text: string) => /\n[ \t]*\n$/.test(text) || /^[ \t]*\n$/.test(text);
// A line break is self-contained; any other raw HTML may open or close elements across blocks.
const SELF_CONTAINED_HTML = /^<br\s*\/?>$/i;

function holdsRawHtml(tokens: unknown[]): boolean {
  for (const item of tokens) {
    if (Array.isArray(item)) {
      if (holdsRawHtml(item)) return true;
      continue;
    }
    const token = item as Record<string, unknown>;
    if (token.type === 'html' && !SELF_CONTAINED_HTML.test(String(token.raw ?? '').trim())) return true;
    for (const key of ['tokens', 'items', 'header', 'rows'])
      if (Array.isArray(token[key]) && holdsRawHtml(token[key] as unknown[])) return true;
  }
  return false;
}

const sameLink = (a: Links[string] | undefined, b: Links[string] | undefined) =>
  a === b || (a !== undefined && b !== undefined && a.href === b.href && (a.title ?? null) === (b.title ?? null));

function changedLabels(before: Links, after: Links): string[] {
  const labels = new Set([...Object.keys(before), ...Object.keys(after)]);
  return [...labels].filter((label) => !sameLink(before[label], after[label]));
}

// Could `text` use the reference `label` ("[label]", "[text][label]")? Labels compare case-blind
// with runs of white space as one blank.
function mayReference(text: string, label: string): boolean {
  const words = label.split(' ').map((word) => word.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'));
  return new RegExp(`\\[\\s*${words.join('\\s+')}\\s*\\]`, 'iu').test(text);
}

/** Where a prefix of `original`'s pre-passed form ends in `original`; -1 unless at a line start there. */
function originalOffset(original: string, prepassedLength: number): number {
  let at = 0;
  let prepassed = 0;
  while (prepassed < prepassedLength && at < original.length) {
    const lineEnd = original.indexOf('\n', at);
    const next = lineEnd === -1 ? original.length : lineEnd + 1;
    prepassed += breakAfterLeadingBold(original.slice(at, next)).length;
    at = next;
  }
  return prepassed === prepassedLength ? at : -1;
}

const PREPARE_OPEN_LIMIT = 1024; // characters after the settled blocks

/**
 * A renderer for one growing text. Each `render` renders the whole text as renderMarkdown would and
 * says which part of the previous result stays; a text that does not extend the previous one starts
 * over. `prepare` does the part of a later rendering that the text already allows, between renderings:
 * it converts the blocks that can no longer change and keeps their HTML for the next `render`.
 */
export function createMarkdownStream(options: MarkdownOptions = {}) {
  const converter = { ...marked.defaults, async: false, breaks: options.breaks ?? true, gfm: options.gfm ?? true };
  let given = ''; // the text of the last call, as it came
  let source = ''; // that text with its line ends made "\n"
  let settledEnd = 0; // where the open end begins in `source`
  let settledLinks: Links = Object.create(null); // definitions inside the settled blocks
  let renderedLinks: Links = Object.create(null); // definitions the settled blocks were converted with
  let whole = false; // raw HTML seen: blocks are no longer converted one by one
  let prepared = ''; // settled blocks converted since the last rendering, not handed out yet
  let restarted = false; // what the last rendering showed is no longer a prefix of the result
  let settledThrough = 0; // how long `source` was at the last settling

  const startOver = () => {
    settledEnd = 0;
    settledLinks = Object.create(null);
    renderedLinks = Object.create(null);
    whole = false;
    prepared = '';
    restarted = true;
    settledThrough = 0;
  };

  const take = (text: string) => {
    // A growing answer only gains text at its end, so only the gain has its line ends made "\n"
    // (from the last character on when that was a "\r" whose "\n" may just have come); the whole
    // text again at every delta cost a millisecond and more once answers grow long.
    if (given !== '' && text.startsWith(given)) {
      const cr = given.endsWith('\r') ? 1 : 0;
      source = source.slice(0, source.length - cr) + text.slice(given.length - cr).replace(/\r\n?/g, '\n');
      given = text;
      return;
    }
    const next = text.replace(/\r\n?/g, '\n');
    const extends_ = next.startsWith(source);
    source = next;
    given = text;
    if (!extends_) startOver();
  };

  const convert = (tokens: unknown[]) => finishHtml(marked.Parser.parse(tokens as Parameters<typeof marked.Parser.parse>[0], converter));

  /** Moves the blocks of the open end that can no longer change into `prepared`; answers the tokens
   * still open, or null once the text holds raw HTML and is converted whole. */
  function settle(): LinkToken[] | null {
    settledThrough = source.length;
    if (whole) return null;
    const tail = source.slice(settledEnd);
    const prepassed = breakAfterLeadingBold(tail);
    const lexer = new marked.Lexer(converter);
    Object.assign(lexer.tokens.links, settledLinks);
    const tokens = lexer.lex(prepassed) as unknown as LinkToken[];
    const links = { ...lexer.tokens.links } as Links;

    const changed = settledEnd > 0 ? changedLabels(renderedLinks, links) : [];
    if (changed.length > 0 && changed.some((label) => mayReference(source.slice(0, settledEnd), label))) {
      startOver();
      return settle();
    }
    renderedLinks = links;
    if (holdsRawHtml(tokens)) {
      whole = true;
      return null;
    }

    // Where each block starts; raws that do not add up to the text leave everything open.
    const starts: number[] = [];
    let at = 0;
    for (const token of tokens) {
      starts.push(at);
      at += token.raw.length;
    }
    let open = tokens.length;
    if (at === prepassed.length) {
      const blocks = tokens.map((_, index) => index).filter((index) => tokens[index].type !== 'space');
      let k = blocks.length - 1;
      open = k >= 0 ? blocks[k] : tokens.length;
      while (k > 0) {
        const previous = tokens[blocks[k - 1]];
        const blankBefore = endsWithBlankLine(prepassed.slice(0, starts[open]));
        const settles = closedOnceFollowed(previous) || (blankBefore && !continuesAfterBlank(previous));
        if (settles) break;
        k -= 1;
        open = blocks[k];
      }
    }
    const end = open < tokens.length ? originalOffset(tail, starts[open]) : -1;
    if (open === 0 || end <= 0) return tokens;

    const newlySettled = tokens.slice(0, open);
    for (const token of newlySettled)
      if (token.type === 'def' && token.tag && !(token.tag in settledLinks))
        settledLinks[token.tag] = { href: token.href ?? null, title: token.title ?? null };
    prepared += convert(newlySettled);
    settledEnd += end;
    return tokens.slice(open);
  }

  return {
    /** Renders `text`; the update turns the previous rendering into this one. */
    render(text: string): MarkdownStreamUpdate {
      take(text);
      const open = settle();
      const update =
        open === null
          ? { keep: false, settled: '', open: renderMarkdown(source, options) }
          : { keep: !restarted, settled: prepared, open: convert(open) };
      prepared = '';
      restarted = false;
      return update;
    },
    /** Converts what `text` has settled for the next rendering; changes nothing shown. Skipped while
     * the open end is long: a block that long (a long list or table) is not about to settle, and
     * lexing it again at every change would cost more than the rendering saves. Skipped too until a
     * line feed comes: most changes only lengthen the last line, and a block settles only once a
     * later line has begun the next, so lexing again for them mostly finds nothing new; what it would
     * have found settles at the next line feed or rendering instead. */
    prepare(text: string): void {
      take(text);
      if (source.indexOf('\n', settledThrough) === -1) return;
      if (source.length - settledEnd <= PREPARE_OPEN_LIMIT) settle();
    },
  };
}

export type MarkdownStream = ReturnType<typeof createMarkdownStream>;
