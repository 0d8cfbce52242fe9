import './animationEvent'; // before React DOM loads, which reads it once
import { afterEach } from 'vitest';
import { cleanup, configure } from '@testing-library/react';

// A busy machine (several builds at once) can take seconds to load a lazy view: finds wait that long.
configure({ asyncUtilTimeout: 5000 });

// jsdom measures nothing; the split panes and the popovers only need the observer to exist.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
} as unknown as typeof ResizeObserver;

// jsdom has no matchMedia; the theme module and the toast host ask it.
export const mediaQueries: { dark: boolean; listeners: Set<() => void> } = { dark: false, listeners: new Set() };

Object.defineProperty(window, 'matchMedia', {
  writable: true,
  configurable: true,
  value: (query: string) => ({
    get matches() {
      return query.includes('dark') ? mediaQueries.dark : false;
    },
    media: query,
    onchange: null,
    addEventListener: (_: string, listener: () => void) => mediaQueries.listeners.add(listener),
    removeEventListener: (_: string, listener: () => void) => mediaQueries.listeners.delete(listener),
    addListener: (listener: () => void) => mediaQueries.listeners.add(listener),
    removeListener: (listener: () => void) => mediaQueries.listeners.delete(listener),
    dispatchEvent: () => false,
  }),
});

afterEach(() => {
  cleanup();
  window.localStorage.clear();
  delete window.__TAVLO_BRIDGE__;
  mediaQueries.dark = false;
  mediaQueries.listeners.clear();
  document.documentElement.removeAttribute('data-theme');
});
