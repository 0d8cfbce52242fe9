import { renderMarkdown } from './markdown';

// The page's first Markdown rendering is slow in WebKitGTK: the converter's and the sanitiser's code
// is still cold, and each typeface the answer styles use (heading sizes, bold, italic, code, tables,
// citation marks) is looked up in the system's fonts the first time it is laid out. An answer's
// first words would pay for all of it while they stream in; one hidden sample, rendered and laid out
// once while the page is idle, pays it ahead.
const SAMPLE = [
  '# Title',
  '## Section **bold**',
  '### Part *italic*',
  '#### Point',
  'Text **bold** *italic* ***both*** `code` [a link](https://example.com) [1 - Source](https://example.com)',
  '- item **bold**\n- item *italic*',
  '1. first\n2. second',
  '> quoted *italic*',
  '```\ncode block\n```',
  '| head **bold** | head |\n|---|---|\n| cell *italic* | `code` |',
  '---',
].join('\n\n');

let warmed = false;

/** Renders and lays out the sample once per page, out of sight; later calls do nothing. */
export function warmMarkdownView(): void {
  if (warmed) return;
  warmed = true;
  const box = document.createElement('div');
  box.className = 'md';
  box.setAttribute('aria-hidden', 'true');
  box.style.cssText = 'position:absolute;left:-10000px;top:0;width:640px;visibility:hidden;pointer-events:none';
  // The HTML comes from the Markdown pipeline's sanitiser only.
  box.innerHTML = renderMarkdown(SAMPLE);
  document.body.append(box);
  void box.offsetHeight;
  box.remove();
}
