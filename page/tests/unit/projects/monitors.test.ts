import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  faviconUrl,
  flattenMonitorEvents,
  hasNewActivity,
  readMonitorCache,
  readMonitorSeen,
  writeMonitorCache,
  writeMonitorSeen,
} from '../../../src/projects/monitors';
import { installFakeBridge } from '../../support/fakeBridge';

afterEach(() => vi.restoreAllMocks());

describe('flattenMonitorEvents', () => {
  it('merges the items newest first; equal dates keep their order; no items give null', () => {
    const items = [
      { recentEvents: [{ uuid: 'a', eventDate: '2026-12-03' }, { uuid: 'b', eventDate: '2026-12-10' }] },
      { status: 'creating' },
      { recentEvents: [{ uuid: 'c', eventDate: '2026-12-10' }, { uuid: 'd' }, null] },
    ];
    expect(flattenMonitorEvents(items)?.map((e) => e.uuid)).toEqual(['b', 'c', 'a', 'd']);
    expect(flattenMonitorEvents(undefined)).toBeNull();
    expect(flattenMonitorEvents({ items: [] })).toBeNull();
    expect(flattenMonitorEvents([])).toEqual([]);
  });

  it('compares dates as text, not as the locale orders them', () => {
    const items = [{ recentEvents: [{ uuid: 'lower', eventDate: 'b' }, { uuid: 'upper', eventDate: 'B' }] }];
    expect(flattenMonitorEvents(items)?.map((e) => e.uuid)).toEqual(['lower', 'upper']);
  });
});

describe('the monitors cache and the seen mark', () => {
  it('keeps the last items without those still being created', () => {
    writeMonitorCache('p1', [{ status: 'active', recentEvents: [] }, { status: 'creating', recentEvents: [{ uuid: 'x' }] }]);
    expect(readMonitorCache('p1')).toEqual([{ status: 'active', recentEvents: [] }]);
    expect(readMonitorCache('p2')).toBeNull();
  });

  it.each(['not json', '{"items": []}', ''])('reads %j as no cache', (stored) => {
    window.localStorage.setItem('tavlo.monitors.p1', stored);
    expect(readMonitorCache('p1')).toBeNull();
  });

  it('removes the key when the write fails', () => {
    window.localStorage.setItem('tavlo.monitors.p1', '[]');
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('QuotaExceededError');
    });
    writeMonitorCache('p1', [{ status: 'active' }]);
    expect(window.localStorage.getItem('tavlo.monitors.p1')).toBeNull();
    writeMonitorSeen('p1', 'ev-1'); // ignored
  });

  it('stores the seen uuid per project and marks new activity against it', () => {
    writeMonitorSeen('p1', 'ev-2');
    expect(readMonitorSeen('p1')).toBe('ev-2');
    expect(readMonitorSeen('p2')).toBeNull();
    expect(hasNewActivity([{ uuid: 'ev-2' }, { uuid: 'ev-1' }], 'ev-2')).toBe(false);
    expect(hasNewActivity([{ uuid: 'ev-3' }, { uuid: 'ev-2' }], 'ev-2')).toBe(true);
    expect(hasNewActivity([], null)).toBe(false);
    expect(hasNewActivity(null, null)).toBe(false);
  });
});

describe('faviconUrl', () => {
  it.each([
    ['https://news.example/a/b?c=1', 'https://icons.duckduckgo.com/ip3/news.example.ico'],
    ['not a url', 'https://icons.duckduckgo.com/ip3/not%20a%20url.ico'],
    ['../../x?y#z', 'https://icons.duckduckgo.com/ip3/..%2F..%2Fx%3Fy%23z.ico'],
  ])('%s → %s', (link, expected) => expect(faviconUrl(link)).toBe(expected));

  it('uses the origin the native side names, and ignores one that is not a bare origin', () => {
    const bridge = installFakeBridge();
    Object.assign(bridge, { faviconOrigin: 'https://127.0.0.1:47813' });
    expect(faviconUrl('https://a.example/')).toBe('https://127.0.0.1:47813/ip3/a.example.ico');
    Object.assign(bridge, { faviconOrigin: 'javascript:alert(1)//' });
    expect(faviconUrl('https://a.example/')).toBe('https://icons.duckduckgo.com/ip3/a.example.ico');
  });
});
