// What the research component tests need of jsdom: a ResizeObserver for the popovers' measuring, and
// waits long enough for a machine that runs many suites at once.
import { configure } from '@testing-library/react';
import { vi } from 'vitest';

globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
} as unknown as typeof ResizeObserver;

configure({ asyncUtilTimeout: 5_000 });
vi.setConfig({ testTimeout: 20_000 });
