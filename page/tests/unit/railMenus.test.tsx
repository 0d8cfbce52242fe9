import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import type { RailProps } from '../../src/shell/Rail';
import { installFakeBridge } from '../support/fakeBridge';

// The rows' menus come as a chunk of their own after the first paint. Frames and timers are driven by
// hand, so each case decides whether the user reaches for a menu before its code is there or after.
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'] });
  installFakeBridge().on('billing_wallet', { status: 'active', balance: 3 });
});
afterEach(() => {
  vi.useRealTimers();
  vi.doUnmock('../../src/shell/ProjectRowMenu');
  vi.resetModules();
});

const props = (overrides: Partial<RailProps> = {}): RailProps => ({
  route: { view: 'home' },
  onNavigate: vi.fn(),
  projects: [
    { uuid: 'p1', name: 'Acme Corp' },
    { uuid: 'p2', name: 'Helio Grid' },
  ],
  projectsError: null,
  briefCategories: [],
  briefCategoriesError: null,
  onAddProject: vi.fn(),
  pinnedUuids: new Set(['p1']),
  onTogglePin: vi.fn(),
  onProjectRemoved: vi.fn(),
  profile: null,
  onHelp: vi.fn(),
  onSignOut: vi.fn(),
  ...overrides,
});

async function renderRail(overrides?: Partial<RailProps>) {
  const { Rail } = await import('../../src/shell/Rail');
  const rail = props(overrides);
  const { rerender } = render(<Rail {...rail} />);
  return { ...rail, rerender: (changes: Partial<RailProps>) => rerender(<Rail {...rail} {...changes} />) };
}

/** Lets the menus' chunk arrive and React take it (a mocked chunk is a second import inside the first). */
const settle = () =>
  act(async () => {
    for (let i = 0; i < 3; i++) await vi.dynamicImportSettled();
  });

/** The frames and the task after them, that the rail waits for before it asks for the menus. */
const paint = async () => {
  await act(async () => {
    vi.advanceTimersToNextFrame();
    vi.advanceTimersToNextFrame();
    vi.advanceTimersByTime(1);
  });
  await settle();
};

// An open menu hides the rest of the page from assistive technology; the rows are looked up past that.
const options = (name: string) => screen.getByRole('button', { name: `${name} options`, hidden: true });

describe('the rail rows’ menus', () => {
  it.each([
    ['clicked', (button: HTMLElement) => fireEvent.click(button)],
    ['opened with ArrowDown', (button: HTMLElement) => fireEvent.keyDown(button, { key: 'ArrowDown' })],
  ])('opens a menu %s before its code has come, once it has, with the focus inside it', async (_, ask) => {
    await renderRail();
    const standIn = options('Helio Grid');
    standIn.focus();
    ask(standIn);
    await settle();

    const menu = screen.getByRole('menu');
    expect(within(menu).getByRole('menuitem', { name: 'Pin' })).toBeTruthy(); // Helio Grid's, not pinned
    expect(menu.contains(document.activeElement)).toBe(true);
    expect(options('Helio Grid').getAttribute('aria-expanded')).toBe('true');
    expect(options('Acme Corp').getAttribute('aria-expanded')).toBe('false'); // only the row asked for
  });

  it('swaps the stand-ins for the menus after the paint, the focus staying on the row it was on', async () => {
    const rail = await renderRail();
    expect(options('Acme Corp').getAttribute('aria-expanded')).toBeNull(); // the stand-in
    options('Acme Corp').focus();
    await paint();

    const trigger = options('Acme Corp');
    expect(trigger.getAttribute('aria-expanded')).toBe('false');
    expect(document.activeElement).toBe(trigger);
    expect(screen.queryByRole('menu')).toBeNull(); // nothing opens unasked

    fireEvent.keyDown(trigger, { key: 'Enter' });
    fireEvent.click(within(screen.getByRole('menu')).getByRole('menuitem', { name: 'Unpin' }));
    expect(rail.onTogglePin).toHaveBeenCalledWith('p1');
  });

  it('leaves the focus where the user took it while the menus loaded', async () => {
    const rail = await renderRail();
    options('Acme Corp').focus();
    rail.rerender({ pinnedUuids: new Set() }); // a rendering while the stand-in has the focus
    screen.getByRole('button', { name: 'Home' }).focus();
    await paint();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Home' }));
  });

  it('says why a menu could not be shown, and asks again at the next reach', async () => {
    let failing = true;
    vi.doMock('../../src/shell/ProjectRowMenu', async (original) => {
      if (failing) throw new Error('chunk missing');
      return original();
    });
    await renderRail();
    fireEvent.click(options('Acme Corp'));
    await settle();
    expect(screen.getByRole('alert').textContent).toMatch(/^The project's options could not be shown: \S/);
    expect(screen.queryByRole('menu')).toBeNull();

    failing = false;
    fireEvent.click(options('Acme Corp'));
    await settle();
    expect(within(screen.getByRole('menu')).getByRole('menuitem', { name: 'Unpin' })).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
