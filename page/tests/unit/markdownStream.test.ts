import { describe, expect, it } from 'vitest';
import { createMarkdownStream, renderMarkdown, type MarkdownStreamUpdate } from '../../src/lib/markdown';
import { CHAT_ANSWERS } from '../support/chatAnswers';

/** What a page shows after applying one update to what it showed before. */
const apply = (shown: { settled: string; open: string }, update: MarkdownStreamUpdate) => ({
  settled: (update.keep ? shown.settled : '') + update.settled,
  open: update.open,
});

// A small seeded generator, so a failing split can be replayed.
function random(seed: number) {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

function cuts(text: string, next: () => number): number[] {
  const points: number[] = [];
  for (let at = 0; at < text.length; ) {
    at = Math.min(text.length, at + 1 + Math.floor(next() * 32));
    points.push(at);
  }
  return points;
}

/** Renders `text` cut at `points` and compares each rendering with renderMarkdown; where `preparesAt`
 * says so, a point only prepares the next rendering, as the chat does between renderings. */
function streamEquals(text: string, points: number[], preparesAt: (index: number) => boolean = () => false) {
  const stream = createMarkdownStream();
  let shown = { settled: '', open: '' };
  for (const [index, at] of points.entries()) {
    const prefix = text.slice(0, at);
    if (index < points.length - 1 && preparesAt(index)) {
      stream.prepare(prefix);
      continue;
    }
    shown = apply(shown, stream.render(prefix));
    expect(shown.settled + shown.open, `after ${JSON.stringify(prefix.slice(-40))}`).toBe(renderMarkdown(prefix));
  }
  return stream;
}

// Each step converts the whole text again for the comparison, which jsdom does slowly.
describe('streamed rendering equals renderMarkdown of the whole text at every step', { timeout: 120_000 }, () => {
  it.each(CHAT_ANSWERS.map((text, index) => [index, text]))('answer %i, cut at random points', (index, text) => {
    for (let seed = 1; seed <= 2; seed += 1) {
      const next = random(seed * 31 + (index as number));
      // The second split prepares at most points and renders at some, as the chat does with fast deltas.
      streamEquals(text as string, cuts(text as string, next), seed === 2 ? () => next() < 0.8 : undefined);
    }
  });

  it('a list longer than a prepare takes on, prepared at most points and rendered at some', () => {
    const items = Array.from({ length: 60 }, (_, i) => `- item ${i} with [a source](https://example.com/${i})`);
    const text = `Intro.\n\n${items.join('\n')}\n\nAfter the list.\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nEnd.`;
    const next = random(11);
    streamEquals(text, cuts(text, next), () => next() < 0.8);
  });

  it('answers one after another, line endings of both kinds, cut at random points', () => {
    const text = [CHAT_ANSWERS[1], CHAT_ANSWERS[3]].join('\n').replace(/\n/g, (m, at: number) => (at % 3 === 0 ? '\r\n' : m));
    const points = cuts(text, random(5));
    streamEquals(text, points);
  });

  it.each([
    ['a list that turns loose', '- one\n- two\n\n- three\n\nafter\n\nmore'],
    ['an ordered list continued after a paragraph-like number', '1. one\n\n2\n\n2. two\n\ntext'],
    ['a reference defined after its use', 'See [the filing][f].\n\nMore text here.\n\nAnd more.\n\n[f]: https://example.com/f "Filing"\n'],
    ['a definition that changes while it arrives', 'Use [x].\n\nSome text.\n\n[x]: https://example.com/a b\n\n[x]: https://example.com/b\n'],
    ['raw HTML across blocks', 'start\n\n<div>\n\ninside\n\n</div>\n\nafter <b>bold\n\nnext'],
    ['a table growing row by row', 'Intro.\n\n| a | b |\n|---|---|\n| 1 | 2 |\n-\n| 3 | 4 |\n\nafter'],
    ['a heading that is not one yet', 'para\n#\n#a\n\n# Title\ntext\n\n***\n\nend'],
    ['indented code across a blank line', 'para\n\n    code one\n\n    code two\n\nafter\n\nend'],
    ['a fence left open then closed', 'text\n\n```\ncode\n\nmore code\n```\n\nafter'],
    ['line ends "\\r\\n" and a lone "\\r", cut between their characters', 'one\r\ntwo\r\rthree\r\n\r\n- a\r\n- b\r\n\r\nend\r'],
  ])('%s, character by character, rendered at each or prepared between every third', (_, text) => {
    const points = Array.from({ length: text.length }, (_, i) => i + 1);
    streamEquals(text, points);
    streamEquals(text, points, (index) => index % 3 !== 0);
  });

  it('converts each finished block once and keeps it; known definitions start nothing over', () => {
    const stream = createMarkdownStream();
    const once = CHAT_ANSWERS.join('\n');
    const text = `${once}\n${once}`;
    const updates = cuts(text, random(7)).map((at) => ({ at, update: stream.render(text.slice(0, at)) }));
    // The first pass starts over where a definition arrives after its use; the second knows them all.
    expect(updates.filter(({ at, update }) => at > once.length && !update.keep)).toEqual([]);
    expect(updates.filter(({ update }) => !update.keep).length).toBeLessThanOrEqual(12); // three definitions, a few steps each
    // What stays on screen without being converted again, as the chat keeps it.
    const kept = updates.reduce((html, { update }) => (update.keep ? html + update.settled : update.settled), '');
    expect(kept.length).toBeGreaterThan(renderMarkdown(text).length / 2);
  });

  it.each([
    ['rendered at once', false],
    ['prepared first', true],
  ])('starts over for a text that does not extend the last one (%s)', (_, prepareFirst) => {
    const stream = createMarkdownStream();
    stream.render('first paragraph\n\nsecond');
    if (prepareFirst) stream.prepare('other text\n\nmore');
    const update = stream.render('other text\n\nmore');
    expect(update.keep).toBe(false);
    expect(update.settled + update.open).toBe(renderMarkdown('other text\n\nmore'));
  });

  it('hands out what a prepare converted once, at the next rendering', () => {
    const stream = createMarkdownStream();
    stream.render('# One\n\nfirst');
    stream.prepare('# One\n\nfirst\n\nsecond\n\nthird');
    const update = stream.render('# One\n\nfirst\n\nsecond\n\nthird\n\nfour');
    expect(update).toEqual({ keep: true, settled: '<p>first</p>\n<p>second</p>\n<p>third</p>\n', open: '<p>four</p>\n' });
    expect(stream.render('# One\n\nfirst\n\nsecond\n\nthird\n\nfour').settled).toBe('');
  });

  it('keeps the sanitiser: nothing executable arrives through the stream', () => {
    const stream = createMarkdownStream();
    let shown = { settled: '', open: '' };
    const text = 'a\n\n<script>alert(1)</script>\n\n<img src=x onerror=alert(1)>\n\n[c](javascript:alert(1))\n\nend';
    for (let at = 1; at <= text.length; at += 1) shown = apply(shown, stream.render(text.slice(0, at)));
    expect(shown.settled + shown.open).not.toMatch(/<script|onerror|javascript:/);
  });
});
