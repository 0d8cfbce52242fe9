import { describe, expect, it } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import { DailyBriefView } from '../../../src/briefs/DailyBriefView';
import { deferred, installFakeBridge, type FakeBridge } from '../../support/fakeBridge';

// Dialogs render slowly in jsdom on a busy machine; the checks themselves wait on nothing timed.
const SLOW_DIALOGS = { timeout: 20_000 };

const ITEMS = [
  { title: 'Grid batteries win auction', category: 'energy', categoryLabel: 'Energy', date: '2026-12-17', excerpt: 'Storage led.', body: 'Storage took **31%**.', url: 'https://news.example/grid' },
  { title: null, category: 'energy', categoryLabel: 'Energy', date: '2026-12-17', excerpt: 'Wire item.', body: '', url: null },
  { title: 'Rates on hold', category: 'markets', categoryLabel: 'Markets', date: '2026-12-16', body: 'Most expect a hold.' },
];

const marks = (bridge: FakeBridge) => bridge.calls.filter((c) => c.cmd === 'briefs_mark_read').map((c) => c.args);
const card = (title: string) => screen.getByRole('button', { name: new RegExp(title) });

function briefBridge(items: unknown = ITEMS) {
  return installFakeBridge().on('briefs_list', { items }).on('briefs_mark_read', null);
}

describe('DailyBriefView', SLOW_DIALOGS, () => {
  it('reports a card read once per showing, at its first opening, across desk changes', async () => {
    const bridge = briefBridge();
    const view = render(<DailyBriefView category="all" />);
    await screen.findByText('Grid batteries win auction');
    expect(bridge.calls.find((c) => c.cmd === 'briefs_list')?.args).toEqual({ limit: 50 });

    fireEvent.click(card('Grid batteries'));
    expect(card('Grid batteries').getAttribute('aria-expanded')).toBe('true');
    expect(document.querySelector('.md.brief-body')?.innerHTML).toContain('<strong>31%</strong>');
    fireEvent.click(card('Grid batteries'));
    fireEvent.click(card('Grid batteries'));
    expect(marks(bridge)).toEqual([{ title: 'Grid batteries win auction', category: 'energy', url: 'https://news.example/grid' }]);

    // The same view under the card's own desk: still open, not reported again.
    view.rerender(<DailyBriefView category="energy" />);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Energy');
    expect(screen.getByText('Stories from this desk, sourced and cross-checked.')).toBeTruthy();
    expect(card('Grid batteries').getAttribute('aria-expanded')).toBe('true');
    expect(screen.queryByText('Rates on hold')).toBeNull();
    expect(bridge.calls.filter((c) => c.cmd === 'briefs_list')).toHaveLength(1);

    // A card without a title or a body: reported as "Untitled", opens to the notice.
    fireEvent.click(card('Untitled'));
    expect(screen.getByText('No full story for this item.')).toBeTruthy();
    expect(marks(bridge)[1]).toEqual({ title: 'Untitled', category: 'energy' });

    // Showing the view anew starts afresh.
    view.unmount();
    render(<DailyBriefView category="all" />);
    fireEvent.click(await screen.findByRole('button', { name: /Grid batteries/ }));
    expect(marks(bridge)).toHaveLength(3);
  });

  it('groups by day under the "all" heading', async () => {
    briefBridge();
    render(<DailyBriefView />);
    await screen.findByText('Rates on hold');
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Daily Brief');
    expect(screen.getAllByRole('heading', { level: 2 }).map((h) => h.textContent)).toHaveLength(2);
  });

  it.each([
    ['a desk no story has', 'policy', ITEMS, 'No brief items in this desk yet.'],
    ['no stories at all', 'all', [], 'No brief items in this desk yet.'],
  ])('shows the empty line for %s', async (_, category, items, line) => {
    briefBridge(items);
    render(<DailyBriefView category={category} />);
    await screen.findByText(line);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Daily Brief');
  });

  it('shows the loading line, then a failure and nothing else', async () => {
    const answer = deferred();
    installFakeBridge().on('briefs_list', () => answer.promise);
    render(<DailyBriefView category="energy" />);
    expect(screen.getByText("Loading today's brief…")).toBeTruthy();
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Daily Brief');
    answer.reject('/v1/briefs returned 502 Bad Gateway: {}');
    const error = await screen.findByText('/v1/briefs returned 502 Bad Gateway: {}');
    expect(error.className).toBe('error');
    expect(screen.queryByText("Loading today's brief…")).toBeNull();
  });

  it('renders a hostile story without its script or handlers, and titles as text', async () => {
    briefBridge([
      { title: '<img src=x onerror="window.hit=1">', date: '2026-12-17', body: 'Fine.\n\n<script>window.hit=2</script><a href="#" onmouseover="window.hit=3">x</a>' },
    ]);
    render(<DailyBriefView />);
    const button = await screen.findByRole('button', { name: /img src=x/ });
    fireEvent.click(button);
    const body = document.querySelector('.md.brief-body')!;
    expect(body.querySelector('script')).toBeNull();
    expect(body.innerHTML).not.toMatch(/onmouseover|hit/);
    expect(document.querySelector('img')).toBeNull();
  });
});
