import { Marked } from 'marked';
import { describe, expect, it } from 'vitest';
import { breakAfterLeadingBold, createMarkdownConverter, markCitationLinks, renderMarkdown } from '../../src/lib/markdown';
import { CHAT_ANSWERS } from '../support/chatAnswers';

describe('breakAfterLeadingBold', () => {
  it.each([
    ['**Revenue**Grew 12%', '**Revenue**\nGrew 12%'],
    ['  - **Lead**word', '  - **Lead**\nword'],
    ['* **Lead**word', '* **Lead**\nword'],
    ['12. **Lead**word', '12. **Lead**\nword'],
    ['first\r\n**A**b\u2028**C**d', 'first\r\n**A**\nb\u2028**C**\nd'],
    // unchanged
    ['**Revenue** Grew 12%', '**Revenue** Grew 12%'],
    ['**Revenue**. Grew', '**Revenue**. Grew'],
    ['Sales **Revenue**Grew', 'Sales **Revenue**Grew'],
    ['12.**Lead**word', '12.**Lead**word'],
    ['**Re*venue**Grew', '**Re*venue**Grew'],
    ['**A**b **C**d', '**A**\nb **C**d'],
  ])('%j becomes %j', (input, expected) => {
    expect(breakAfterLeadingBold(input)).toBe(expected);
  });
});

const anchor = (html: string) => {
  const div = document.createElement('div');
  div.innerHTML = html;
  return div.querySelector('a')!;
};

describe('markCitationLinks', () => {
  it.each([
    ['3 – Filing', '3', 'Filing'],
    ['3–Filing', '3', 'Filing'],
    ['2024 - Outlook', '2024', 'Outlook'],
    ['007 • Memo  ', '007', 'Memo'],
    ['1 — Filing — Notes', '1', 'Filing — Notes'],
  ])('%j is a citation with index %s and label %s', (text, index, label) => {
    const a = anchor(markCitationLinks(`<a href="https://s.test/">${text}</a>`));
    expect(a.getAttribute('data-citation')).toBe('');
    expect(a.getAttribute('data-index')).toBe(index);
    expect(a.getAttribute('data-label')).toBe(label);
    expect(a.textContent).toBe(label);
    expect(a.getAttribute('href')).toBe('https://s.test/');
  });

  it.each(['3 Filing', 'Filing', '3 –', ''])('%j is left alone', (text) => {
    const html = `<a href="https://s.test/">${text}</a>`;
    expect(anchor(markCitationLinks(html)).hasAttribute('data-citation')).toBe(false);
  });

  it('drops markup inside a citation and ignores anchors without href', () => {
    const out = markCitationLinks('<a href="u">1 — <strong>Filing</strong></a><a>2 – Named</a>');
    expect(out).toBe('<a href="u" data-citation="" data-index="1" data-label="Filing">Filing</a><a>2 – Named</a>');
  });
});

describe('renderMarkdown', () => {
  it('puts a glued bold lead-in on its own line', () => {
    expect(renderMarkdown('**Revenue**Grew 12%')).toBe('<p><strong>Revenue</strong><br>Grew 12%</p>\n');
  });

  it('turns single line feeds into breaks unless told not to', () => {
    expect(renderMarkdown('one\ntwo')).toContain('<br>');
    expect(renderMarkdown('one\ntwo', { breaks: false })).toBe('<p>one\ntwo</p>\n');
  });

  it('renders tables and marks citations end to end', () => {
    const html = renderMarkdown('| a | b |\n|---|---|\n| 1 | 2 |\n\nSee [3 – Filing](https://sec.test/f).');
    expect(html).toContain('<table>');
    expect(html).toContain('data-index="3"');
  });

  it.each([
    '<script>window.hacked = 1</script>ok',
    '<img src=x onerror="window.hacked = 1">',
    '[click](javascript:window.hacked=1)',
    '<a href="javascript:window.hacked=1">1 – Evil</a>',
    '<svg><script>window.hacked=1</script></svg>',
    '<iframe src="javascript:alert(1)"></iframe>',
  ])('keeps %j inert', (input) => {
    const html = renderMarkdown(input);
    expect(html).not.toMatch(/<script|onerror|javascript:|<iframe/i);
  });

  // Service text quotes third-party pages: it must not restyle the app, overlay it or take input.
  it.each([
    ['a style element', '<style>body{display:none}</style>text', /<style/i],
    ['a style attribute', '<a href="https://x.test" style="position:fixed;inset:0">x</a>', /style=/i],
    ['a form and its button', '<form action="https://x.test"><button>Go</button></form>', /<form|<button/i],
    ['a select and a text area', '<select><option>a</option></select><textarea>t</textarea>', /<select|<textarea/i],
    ['a text input', 'name: <input type="text" value="x">', /<input/i],
    ['an enabled checkbox', '<input type="checkbox">', /<input/i],
    ['the app\'s own classes laying a link over the window', '<a href="https://x.test" class="fixed inset-0 z-50 opacity-0">x</a>', /class=|fixed/i],
    ['an id', '<p id="root">x</p><h2 id="dialog-title">y</h2>', /id=/i],
  ])('drops %s', (_, input, forbidden) => {
    expect(renderMarkdown(input)).not.toMatch(forbidden);
  });

  it('keeps the disabled checkboxes of task lists', () => {
    const html = renderMarkdown('- [x] done\n- [ ] open');
    expect(html.match(/<input[^>]*>/g)).toEqual([
      '<input checked="" disabled="" type="checkbox">',
      '<input disabled="" type="checkbox">',
    ]);
  });

  it('keeps ordinary formatting, links and data attributes', () => {
    const html = renderMarkdown('*em* <span data-x="1">s</span> [site](https://a.test)');
    expect(html).toContain('<em>em</em>');
    expect(html).toContain('data-x="1"');
    expect(html).toContain('href="https://a.test"');
  });

  it('marks images without a text as decoration and keeps the text of those that have one', () => {
    const html = renderMarkdown('![](https://a.test/chart.png) ![Revenue by quarter](https://a.test/q.png) <img src="x.png">');
    const images = Array.from(new DOMParser().parseFromString(html, 'text/html').images);
    expect(images.map((image) => image.getAttribute('alt'))).toEqual(['', 'Revenue by quarter', '']);
  });

  it('gives an empty string for an empty text', () => {
    expect(renderMarkdown('')).toBe('');
  });
});

describe('createMarkdownConverter', () => {
  // The converter skips marked's setext-heading rule where no underline can follow; it must convert
  // exactly as marked itself does, wherever an underline is or almost is.
  const texts = [
    'Title\n=====\n\ntext',
    'Title\nsecond line\n---\nafter',
    'Title\n   ===   \n',
    'Title\n===',
    'Title\n    ===\n',
    'para\n\n---\n\nmore',
    'para\n  \n===\n',
    '- item\n---\n',
    '- item\n\n  sub\n  ---\n',
    '> quoted\n---\n',
    '> quoted\n> ===\n',
    '[a]: https://example.com\nTitle\n===\n',
    '```\ncode\n```\n===\n',
    'text with - dashes\nand = signs = here\n-=-\n',
    '| a | b |\n|---|---|\n| 1 | 2 |\n---\n',
    'line\u2028===\n',
    'Title\r\n---\r\nbody',
    '    code\n---\n',
    '# heading\n---\n',
    ...CHAT_ANSWERS,
  ];
  it.each(texts.map((text) => [text]))('converts %j as marked does', (text) => {
    for (const options of [{ gfm: true, breaks: true }, { gfm: true, breaks: false }, { gfm: false, breaks: false }])
      expect(createMarkdownConverter().parse(text, { async: false, ...options })).toBe(
        new Marked().parse(text, { async: false, ...options }),
      );
  });
});
