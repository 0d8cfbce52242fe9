import { describe, expect, it } from 'vitest';
import { renderBriefBody } from '../../../src/briefs/briefBody';

describe('renderBriefBody', () => {
  it('drops script elements, event handlers and styles that a story carries', () => {
    const html = renderBriefBody(
      'Markets **rose**.\n\n<script>window.owned = 1</script>\n\n<img src="x.png" onerror="window.owned = 2">\n\n<p style="position:fixed" onclick="x()">Tap</p>',
    );
    expect(html).toContain('<strong>rose</strong>');
    expect(html).not.toMatch(/script|onerror|onclick|style=|owned/);
    expect(html).toContain('<img src="x.png" alt="">');
  });

  it('converts with the default options: tables, no break for a single line end, no citation marking', () => {
    const html = renderBriefBody('one\ntwo\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n[1 - Reuters](https://example.com)');
    expect(html).toContain('<p>one\ntwo</p>');
    expect(html).toContain('<table>');
    expect(html).not.toContain('data-citation');
  });

  it('gives nothing for a missing body', () => {
    expect(renderBriefBody(null)).toBe('');
  });
});
