import { describe, expect, it, vi } from 'vitest';
import { cn, safeFileName } from '../../src/lib/utils';
import { userInitials } from '../../src/shell/userInitials';
import { getPinnedProjects, savePinnedProjects, togglePinned } from '../../src/shell/pinnedProjects';
import { readBriefGroupOpen, saveBriefGroupOpen } from '../../src/shell/briefGroupState';
import { desksFromBriefs } from '../../src/lib/briefDesks';
import { accessText } from '../../src/session/SettingsView';
import { applyTheme, readThemePreference, resolveTheme, saveThemePreference, watchSystemTheme } from '../../src/theme';
import { mediaQueries } from './setup';

describe('userInitials', () => {
  it.each([
    [{ name: 'Jean-Luc Picard' }, 'JP'],
    [{ name: null, email: 'first.last@example.com' }, 'FL'],
    [{ name: null, email: null }, '?'],
    [null, '?'],
    [{ name: 'Ada' }, 'A'],
    [{ name: '  grace   brewster_murray hopper ' }, 'GH'],
  ])('%j gives %s', (profile, expected) => {
    expect(userInitials(profile)).toBe(expected);
  });
});

describe('theme preference', () => {
  it.each([
    ['light', 'light'],
    ['dark', 'dark'],
    ['Dark', 'system'],
    ['system', 'system'],
    ['purple', 'system'],
    [null, 'system'],
  ])('stored %s reads as %s', (stored, expected) => {
    if (stored !== null) localStorage.setItem('tavlo.theme', stored);
    expect(readThemePreference()).toBe(expected);
  });

  it('resolves system through the media query, and light when the query fails', () => {
    expect(resolveTheme('dark')).toBe('dark');
    expect(resolveTheme('system')).toBe('light');
    mediaQueries.dark = true;
    expect(resolveTheme('system')).toBe('dark');
    expect(resolveTheme('light')).toBe('light');
    const spy = vi.spyOn(window, 'matchMedia').mockImplementation(() => {
      throw new Error('no media');
    });
    expect(resolveTheme('system')).toBe('light');
    expect(watchSystemTheme(() => undefined)).toBeTypeOf('function');
    spy.mockRestore();
  });

  it('saves light and dark, and removes the key for system', () => {
    saveThemePreference('dark');
    expect(localStorage.getItem('tavlo.theme')).toBe('dark');
    saveThemePreference('system');
    expect(localStorage.getItem('tavlo.theme')).toBeNull();
  });

  it('survives a storage that refuses', () => {
    const get = vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    const set = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('denied');
    });
    expect(readThemePreference()).toBe('system');
    expect(() => saveThemePreference('dark')).not.toThrow();
    expect(getPinnedProjects().size).toBe(0);
    expect(() => savePinnedProjects(new Set(['a']))).not.toThrow();
    expect(readBriefGroupOpen()).toBe(true);
    get.mockRestore();
    set.mockRestore();
  });

  it('applies the resolved theme and follows the system while watched', () => {
    applyTheme('system');
    expect(document.documentElement.dataset.theme).toBe('light');
    const stop = watchSystemTheme(() => applyTheme('system'));
    mediaQueries.dark = true;
    mediaQueries.listeners.forEach((l) => l());
    expect(document.documentElement.dataset.theme).toBe('dark');
    stop();
    expect(mediaQueries.listeners.size).toBe(0);
  });
});

describe('pinned projects', () => {
  it.each([
    [null, []],
    ['', []],
    ['not json', []],
    ['{"a":1}', []],
    ['["a", 2, "b", null]', ['a', 'b']],
  ])('stored %j gives %j', (stored, expected) => {
    if (stored !== null) localStorage.setItem('tavlo.rail.pinnedProjects', stored);
    expect(Array.from(getPinnedProjects())).toEqual(expected);
  });

  it('toggles at the end of the pin order and round-trips through storage', () => {
    let pins = togglePinned(new Set(['a']), 'b');
    pins = togglePinned(pins, 'c');
    pins = togglePinned(pins, 'a');
    savePinnedProjects(pins);
    expect(localStorage.getItem('tavlo.rail.pinnedProjects')).toBe('["b","c"]');
    expect(Array.from(getPinnedProjects())).toEqual(['b', 'c']);
  });
});

describe('daily-brief group state', () => {
  it.each([
    [null, true],
    ['false', false],
    ['true', true],
    ['False', true],
  ])('stored %j opens: %s', (stored, open) => {
    if (stored !== null) localStorage.setItem('tavlo.rail.dailyBrief.open', stored);
    expect(readBriefGroupOpen()).toBe(open);
  });

  it('stores each change', () => {
    saveBriefGroupOpen(false);
    expect(localStorage.getItem('tavlo.rail.dailyBrief.open')).toBe('false');
  });
});

describe('desks', () => {
  it('keeps labelled categories, the later label wins, sorted by label', () => {
    expect(
      desksFromBriefs({
        items: [
          { category: 'tech', categoryLabel: 'Tech' },
          { category: 'energy', categoryLabel: 'Energy' },
          { category: 'tech', categoryLabel: 'Technology & AI' },
          { category: '', categoryLabel: 'Nameless' },
          { category: 'misc', categoryLabel: '' },
          { category: 'x' },
        ],
      }),
    ).toEqual([
      { category: 'energy', label: 'Energy' },
      { category: 'tech', label: 'Technology & AI' },
    ]);
    expect(desksFromBriefs({})).toEqual([]);
  });
});

describe('cn', () => {
  it.each([
    [['px-2 py-1', 'px-4'], 'py-1 px-4'],
    [['a', false, null, ['b', { c: true, d: false }]], 'a b c'],
    [['bg-primary custom-thing', 'bg-destructive'], 'custom-thing bg-destructive'],
    [[undefined, '', 0], ''],
  ])('%j gives %s', (inputs, expected) => {
    expect(cn(...(inputs as Parameters<typeof cn>))).toBe(expected);
  });
});

describe('safeFileName', () => {
  it.each([
    ['Q3: results?', 'md', 'Q3  results.md'],
    ['a/b\\c', 'md', 'a b c.md'],
    [' ??? ', 'md', 'Document.md'],
    ['', 'pdf', 'Document.pdf'],
    ['Plain title', 'docx', 'Plain title.docx'],
    ['<x>|"y"*', 'md', 'x y.md'],
  ])('%j with %s gives %j', (title, ext, expected) => {
    expect(safeFileName(title, ext)).toBe(expected);
  });
});

describe('session access text', () => {
  it.each([
    [true, true, 'read + write'],
    [true, false, 'read'],
    [false, true, 'write'],
    [false, false, 'none'],
  ])('read %s write %s gives %s', (canRead, canWrite, expected) => {
    expect(accessText({ canRead, canWrite })).toBe(expected);
  });
});
