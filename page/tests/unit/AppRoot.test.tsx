import { describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { startStartupCalls } from '../../src/lib/startupCalls';
import { AppRoot } from '../../src/shell/AppRoot';
import { loadSignedInFrame, wasSignedIn } from '../../src/shell/signedInChunks';
import { deferred, installFakeBridge, type FakeBridge } from '../support/fakeBridge';

// The signed-in frame is a chunk of its own; its code is loaded here, not inside the timed finds.
await import('../../src/shell/Frame');

const SIGNED_IN = { signedIn: true, expiresAt: 2_000_000_000 };
const SIGNED_OUT = { signedIn: false, expiresAt: null };

function signedInBridge(): FakeBridge {
  return installFakeBridge()
    .on('auth_status', SIGNED_IN)
    .on('projects_list', { items: [{ uuid: 'p1', name: 'Acme Corp', primaryEntity: { listing: { ticker: 'ACME' } } }] })
    .on('briefs_list', { items: [{ category: 'tech', categoryLabel: 'Technology' }] })
    .on('user_profile', { name: 'Ada Lovelace', email: 'ada@example.com' })
    .on('sign_out', null)
    .on('start_sign_in', null)
    .on('plugin:updater|check', null)
    .on('reports_active', { items: [] });
}

const emit = (bridge: FakeBridge, event: string, payload: unknown) => act(() => bridge.emit(event, payload));

describe('session states', () => {
  it('goes from the checking line straight to the frame when already signed in', async () => {
    const bridge = signedInBridge();
    render(<AppRoot />);
    expect(screen.getByText('Checking session…')).toBeTruthy();
    // The home view's chunk loads on first use; under a busy machine that takes a while.
    await screen.findByRole('button', { name: /^Acme Corp\s*ACME$/ }, { timeout: 5000 });
    expect(screen.queryByText('Sign in to Tavlo')).toBeNull();
    expect(bridge.commands()).toEqual(expect.arrayContaining(['auth_status', 'projects_list', 'briefs_list', 'user_profile']));
    expect(bridge.calls.find((c) => c.cmd === 'projects_list')?.args).toEqual({ limit: 100 });
    expect(screen.getByRole('button', { name: 'Technology' })).toBeTruthy();
    expect(screen.getByText('Ada Lovelace')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Add project' }));
    expect(within(screen.getByRole('navigation', { name: 'Breadcrumb' })).getByText('Add Project')).toBeTruthy();
  });

  it('shows the whole frame in its first render when the start-up calls and the frame arrived before it mounted', async () => {
    const bridge = signedInBridge();
    await startStartupCalls();
    await loadSignedInFrame();
    await waitFor(() => expect(bridge.commands()).toEqual(expect.arrayContaining(['projects_list', 'briefs_list', 'user_profile'])));
    await act(async () => {}); // the answers are in
    render(<AppRoot />);
    expect(screen.queryByText('Checking session…')).toBeNull();
    const rail = screen.getByRole('navigation', { name: 'Primary' });
    expect(within(rail).getByRole('button', { name: /^Acme Corp\s*ACME$/ })).toBeTruthy();
    expect(within(rail).getByRole('button', { name: 'Technology' })).toBeTruthy();
    expect(screen.getByText('Ada Lovelace')).toBeTruthy();
    // Each start-up call is taken once by its load: no second call for what the first render shows.
    await act(async () => {});
    for (const command of ['auth_status', 'projects_list', 'briefs_list', 'user_profile'])
      expect(bridge.commands().filter((c) => c === command), command).toHaveLength(1);
  });

  it('after a signed-in session asks for the frame\'s first loads beside the status', async () => {
    const bridge = signedInBridge();
    const status = deferred();
    bridge.on('auth_status', () => status.promise);
    const started = startStartupCalls(true);
    // All four before the status answers: none waits on it.
    expect(bridge.commands()).toEqual(['auth_status', 'projects_list', 'briefs_list', 'user_profile']);
    await act(async () => status.resolve(SIGNED_IN));
    await started;
    render(<AppRoot />);
    const rail = screen.getByRole('navigation', { name: 'Primary' });
    expect(within(rail).getByRole('button', { name: /^Acme Corp\s*ACME$/ })).toBeTruthy();
    await act(async () => {});
    for (const command of ['auth_status', 'projects_list', 'briefs_list', 'user_profile'])
      expect(bridge.commands().filter((c) => c === command), command).toHaveLength(1);
  });

  it.each([
    ['says the session ended', SIGNED_OUT],
    ['fails', () => Promise.reject('keyring: locked')],
  ])('drops the early frame loads unseen when the status %s, and a later sign-in loads afresh', async (_, status) => {
    const bridge = installFakeBridge()
      .on('auth_status', status)
      .on('projects_list', () => Promise.reject('not signed in'))
      .on('briefs_list', () => Promise.reject('not signed in'))
      .on('user_profile', () => Promise.reject('not signed in'));
    await startStartupCalls(true).catch(() => undefined);
    render(<AppRoot />);
    await screen.findByText('Sign in to Tavlo');
    expect(screen.queryByText(/not signed in/)).toBeNull();
    await waitFor(() => expect(bridge.listenerCount('auth:changed')).toBe(1));
    bridge.on('projects_list', { items: [] }).on('briefs_list', {}).on('user_profile', {});
    emit(bridge, 'auth:changed', SIGNED_IN);
    await screen.findByText('No Projects');
    expect(screen.queryByText(/not signed in/)).toBeNull();
    expect(bridge.commands().filter((c) => c === 'projects_list')).toHaveLength(2);
  });

  it('makes no frame loads at start-up for a signed-out user, and a later sign-in loads afresh', async () => {
    const bridge = installFakeBridge()
      .on('auth_status', SIGNED_OUT)
      .on('projects_list', { items: [] })
      .on('briefs_list', {})
      .on('user_profile', {});
    await startStartupCalls();
    render(<AppRoot />);
    expect(screen.getByText('Sign in to Tavlo')).toBeTruthy();
    expect(bridge.commands()).toEqual(['auth_status']);
    await waitFor(() => expect(bridge.listenerCount('auth:changed')).toBe(1));
    emit(bridge, 'auth:changed', SIGNED_IN);
    await screen.findByText('No Projects');
    expect(bridge.commands().filter((c) => c === 'projects_list')).toHaveLength(1);
  });

  it('remembers for the next start whether the session it last knew was signed in', async () => {
    const bridge = signedInBridge();
    expect(wasSignedIn()).toBe(false);
    render(<AppRoot />);
    await waitFor(() => expect(wasSignedIn()).toBe(true));
    await waitFor(() => expect(bridge.listenerCount('auth:changed')).toBe(1));
    emit(bridge, 'auth:changed', SIGNED_OUT);
    expect(wasSignedIn()).toBe(false);
    emit(bridge, 'auth:changed', SIGNED_IN);
    expect(wasSignedIn()).toBe(true);
  });

  it('shows a failed status check as signed out with its text', async () => {
    installFakeBridge().on('auth_status', () => Promise.reject('request failed: keychain locked'));
    render(<AppRoot />);
    await screen.findByText('Sign in to Tavlo');
    expect(screen.getByText('request failed: keychain locked').className).toBe('error');
  });

  it('lets the sign-in screen drag and maximise the window by its top strip', async () => {
    const bridge = installFakeBridge().on('auth_status', SIGNED_OUT);
    const { container } = render(<AppRoot />);
    await screen.findByText('Sign in to Tavlo');
    const strip = container.querySelector<HTMLElement>('[data-tavlo-drag-region]')!;
    fireEvent.mouseDown(strip, { button: 0, detail: 1, clientX: 50, clientY: 5 });
    fireEvent.mouseMove(window, { buttons: 1, clientX: 50, clientY: 25 });
    fireEvent.mouseDown(strip, { button: 0, detail: 2, clientX: 50, clientY: 5 });
    expect(bridge.commands().filter((c) => c.startsWith('plugin:window'))).toEqual([
      'plugin:window|start_dragging',
      'plugin:window|internal_toggle_maximize',
    ]);
  });

  it('drags the window by the strip with a finger or a pen, following only the pointer that pressed', async () => {
    const bridge = installFakeBridge().on('auth_status', SIGNED_OUT);
    const { container } = render(<AppRoot />);
    await screen.findByText('Sign in to Tavlo');
    const strip = container.querySelector<HTMLElement>('[data-tavlo-drag-region]')!;
    const drags = () => bridge.commands().filter((c) => c === 'plugin:window|start_dragging').length;
    // A mouse is left to its press handler: its pointer events alone start nothing.
    fireEvent.pointerDown(strip, { pointerType: 'mouse', pointerId: 1, isPrimary: true, clientX: 50, clientY: 5 });
    fireEvent.pointerMove(window, { pointerType: 'mouse', pointerId: 1, clientX: 50, clientY: 40 });
    expect(drags()).toBe(0);
    fireEvent.pointerDown(strip, { pointerType: 'touch', pointerId: 7, isPrimary: true, clientX: 50, clientY: 5 });
    fireEvent.pointerMove(window, { pointerType: 'touch', pointerId: 8, clientX: 50, clientY: 40 });
    expect(drags()).toBe(0);
    fireEvent.pointerMove(window, { pointerType: 'touch', pointerId: 7, clientX: 52, clientY: 6 });
    expect(drags()).toBe(0);
    fireEvent.pointerMove(window, { pointerType: 'touch', pointerId: 7, clientX: 50, clientY: 20 });
    expect(drags()).toBe(1);
    fireEvent.pointerDown(strip, { pointerType: 'pen', pointerId: 9, isPrimary: true, clientX: 50, clientY: 5 });
    fireEvent.pointerUp(window, { pointerType: 'pen', pointerId: 9 });
    fireEvent.pointerMove(window, { pointerType: 'pen', pointerId: 9, clientX: 50, clientY: 40 });
    expect(drags()).toBe(1);
  });

  it('waits for the browser, returns on failure, cancel and auth:error, and enters on auth:changed', async () => {
    const bridge = installFakeBridge().on('auth_status', SIGNED_OUT).on('open_sign_up', null);
    const start = deferred();
    bridge.on('start_sign_in', () => start.promise);
    render(<AppRoot />);

    fireEvent.click(await screen.findByRole('button', { name: 'Sign in with browser' }));
    expect(screen.getByText('Waiting for your browser…')).toBeTruthy();
    await act(async () => start.reject('could not open the browser'));
    await screen.findByText('Sign in to Tavlo');
    expect(screen.getByText('could not open the browser')).toBeTruthy();

    bridge.on('start_sign_in', null);
    fireEvent.click(screen.getByRole('button', { name: 'Sign in with browser' }));
    expect(screen.queryByText('could not open the browser')).toBeNull();
    fireEvent.click(await screen.findByRole('button', { name: 'Cancel' }));
    expect(screen.getByText('Sign in to Tavlo')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Sign in with browser' }));
    emit(bridge, 'auth:error', 'Sign-in was declined: access_denied');
    expect(screen.getByText('Sign in to Tavlo')).toBeTruthy();
    expect(screen.getByText('Sign-in was declined: access_denied')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Create an account' }));
    expect(bridge.commands()).toContain('open_sign_up');

    // a sign-in completed in the browser after Cancel still opens the frame
    bridge.on('projects_list', { items: [] }).on('briefs_list', { items: [] }).on('user_profile', {});
    emit(bridge, 'auth:changed', SIGNED_IN);
    await screen.findByText('No Projects');
    expect(screen.queryByRole('button', { name: 'Add project' })).toBeNull();
    expect(screen.queryByText('Sign-in was declined: access_denied')).toBeNull();
  });

  it('keeps the route across auth:error and resets it on sign-out', async () => {
    const bridge = signedInBridge();
    render(<AppRoot />);
    fireEvent.click(await screen.findByRole('button', { name: /^Acme Corp\s*ACME$/ }));
    const crumbs = () => within(screen.getByRole('navigation', { name: 'Breadcrumb' })).getAllByText(/./).map((e) => e.textContent);
    expect(crumbs()).toEqual(['Projects', '/', 'Acme Corp']);

    emit(bridge, 'auth:error', 'Your session has ended. Sign in again.');
    expect(screen.getByText('Your session has ended. Sign in again.')).toBeTruthy();
    emit(bridge, 'auth:changed', SIGNED_IN);
    await screen.findByRole('button', { name: /^Acme Corp\s*ACME$/ });
    expect(crumbs()).toEqual(['Projects', '/', 'Acme Corp']);

    emit(bridge, 'auth:changed', SIGNED_OUT);
    expect(screen.getByText('Sign in to Tavlo')).toBeTruthy();
    bridge.on('projects_list', () => new Promise(() => undefined));
    emit(bridge, 'auth:changed', SIGNED_IN);
    await screen.findAllByText('Loading…'); // the rail's list and the home view
    expect(within(screen.getByRole('navigation', { name: 'Breadcrumb' })).queryAllByText(/./)).toHaveLength(0);
  });

  it('ends its subscriptions on unmount', async () => {
    const bridge = signedInBridge();
    const { unmount } = render(<AppRoot />);
    await screen.findByRole('button', { name: /^Acme Corp\s*ACME$/ });
    expect(bridge.listenerCount('auth:changed')).toBe(1);
    unmount();
    await waitFor(() => expect(bridge.listenerCount('auth:changed')).toBe(0));
    expect(bridge.listenerCount('auth:error')).toBe(0);
  });
});

describe('loads while signed in', () => {
  it('shows a failed project or desk load as its failure text, not as an empty list', async () => {
    installFakeBridge()
      .on('auth_status', SIGNED_IN)
      .on('projects_list', () => Promise.reject('request failed: connection refused'))
      .on('briefs_list', () => Promise.reject('/v1/briefs returned 500 Internal Server Error: {}'))
      .on('user_profile', () => Promise.reject('ignored'));
    render(<AppRoot />);
    await screen.findByText('request failed: connection refused');
    expect(screen.queryByText('No Projects')).toBeNull();
    expect(screen.getByText('/v1/briefs returned 500 Internal Server Error: {}')).toBeTruthy();
    expect(screen.queryByText('ignored')).toBeNull();
    // still in sight with the daily-brief group closed
    fireEvent.click(screen.getByRole('button', { name: 'Daily Brief' }));
    expect(screen.queryByText('All Stories')).toBeNull();
    expect(screen.getByText('/v1/briefs returned 500 Internal Server Error: {}')).toBeTruthy();
    expect(screen.getByText('Signed in')).toBeTruthy();
  });

  it('drops an answer that arrives after the session moved on', async () => {
    const bridge = signedInBridge();
    const slow = deferred();
    bridge.on('projects_list', () => slow.promise);
    render(<AppRoot />);
    await screen.findAllByText('Loading…'); // the rail's list and the home view
    emit(bridge, 'auth:changed', SIGNED_OUT);
    bridge.on('projects_list', { items: [{ uuid: 'p2', name: 'Fresh Co' }] });
    emit(bridge, 'auth:changed', SIGNED_IN);
    await screen.findByRole('button', { name: 'Fresh Co' });
    await act(async () => slow.resolve({ items: [{ uuid: 'p1', name: 'Stale Inc' }] }));
    expect(screen.queryByText('Stale Inc')).toBeNull();
    expect(screen.getByRole('button', { name: 'Fresh Co' })).toBeTruthy();
  });

  it('drops a start-up status answer older than an auth event, and remembers the event', async () => {
    const bridge = installFakeBridge().on('projects_list', { items: [] }).on('briefs_list', {}).on('user_profile', {});
    const status = deferred();
    bridge.on('auth_status', () => status.promise);
    render(<AppRoot />);
    await waitFor(() => expect(bridge.listenerCount('auth:changed')).toBe(1));
    emit(bridge, 'auth:changed', SIGNED_IN);
    await screen.findByText('No Projects');
    await act(async () => status.resolve(SIGNED_OUT));
    expect(screen.getByText('No Projects')).toBeTruthy();
    expect(wasSignedIn()).toBe(true); // the next start guesses from the event, not the stale answer
  });
});

describe('frame', () => {
  it('has a banner, the rail as navigation, the content as main, and one first-level heading per view', async () => {
    signedInBridge();
    render(<AppRoot />);
    await screen.findByRole('button', { name: /^Acme Corp\s*ACME$/ }, { timeout: 5000 });
    const banner = screen.getByRole('banner');
    expect(within(banner).getByRole('button', { name: 'Collapse sidebar' })).toBeTruthy();
    expect(within(banner).getByRole('navigation', { name: 'Breadcrumb' })).toBeTruthy();
    expect(screen.getByRole('navigation', { name: 'Primary' })).toBeTruthy();
    const main = screen.getByRole('main');
    const heading = () => within(main).getAllByRole('heading', { level: 1 }).map((h) => h.textContent);
    expect(heading()).toEqual(['Home']);
    fireEvent.click(screen.getByRole('button', { name: 'Add project' }));
    expect(heading()).toEqual(['Add Project']);
    fireEvent.click(screen.getByRole('button', { name: /^Acme Corp\s*ACME$/ }));
    expect(heading()).toEqual(['Acme Corp']);
  });

  it('starts the hosts that show nothing at start once the frame is painted, and shows a toast raised before', async () => {
    const bridge = signedInBridge();
    await startStartupCalls();
    await loadSignedInFrame();
    await act(async () => {}); // the start-up answers are in
    vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame'] });
    try {
      render(<AppRoot />);
      expect(screen.getByRole('navigation', { name: 'Primary' })).toBeTruthy();
      emit(bridge, 'auth:notice', 'Your session ends soon.');
      await act(async () => {});
      // No frame painted yet: no update check, no report poll, no toast host.
      expect(bridge.commands()).not.toContain('plugin:updater|check');
      expect(bridge.commands()).not.toContain('reports_active');
      expect(screen.queryByRole('region', { name: /Notifications/ })).toBeNull();
      act(() => void vi.advanceTimersByTime(40));
    } finally {
      vi.useRealTimers();
    }
    await waitFor(() => expect(bridge.commands()).toEqual(expect.arrayContaining(['plugin:updater|check', 'reports_active'])));
    expect(await screen.findByText('Your session ends soon.')).toBeTruthy();
  });

  it('checks the session in settings, sharing the busy flag with sign-out', async () => {
    const bridge = signedInBridge();
    const who = deferred();
    bridge.on('whoami', () => who.promise);
    render(<AppRoot />);
    fireEvent.click(await screen.findByRole('button', { name: /Ada Lovelace/ }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Settings' }));
    expect(screen.getByRole('heading', { name: 'Settings' })).toBeTruthy();
    const check = screen.getByRole('button', { name: 'Check session (whoami)' }) as HTMLButtonElement;
    fireEvent.click(check);
    expect(check.disabled).toBe(true);
    await act(async () =>
      who.resolve({ scopeKind: 'user', orgUuid: null, workspaceUuid: 'w1', canRead: false, canWrite: false }),
    );
    expect(check.disabled).toBe(false);
    expect(screen.getByText('none')).toBeTruthy();
    expect(screen.getByText('w1')).toBeTruthy();

    bridge.on('whoami', () => Promise.reject('/v1/session returned 403 Forbidden: {}'));
    fireEvent.click(check);
    await screen.findByText('/v1/session returned 403 Forbidden: {}');
    expect(screen.getByText('w1')).toBeTruthy(); // previous answer stays
  });

  it('shows the running version in settings, or why it is not known', async () => {
    const bridge = signedInBridge().on('plugin:app|version', '0.1.14');
    render(<AppRoot />);
    fireEvent.click(await screen.findByRole('button', { name: /Ada Lovelace/ }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Settings' }));
    await screen.findByText('Tavlo 0.1.14');

    bridge.on('plugin:app|version', () => Promise.reject('command plugin:app|version not allowed'));
    fireEvent.click(screen.getByRole('button', { name: 'Home' }));
    fireEvent.click(screen.getByRole('button', { name: /Ada Lovelace/ }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Settings' }));
    expect((await screen.findByText('command plugin:app|version not allowed')).className).toBe('error');
  });

  it('collapses the rail, drags the window, switches theme from the menu and closes it with Escape', async () => {
    const bridge = signedInBridge();
    render(<AppRoot />);
    await screen.findByRole('button', { name: /^Acme Corp\s*ACME$/ });
    expect(screen.getByAltText('Tavlo')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: /Ada Lovelace/ }));
    fireEvent.click(screen.getByRole('menuitemradio', { name: 'Dark' }));
    expect(document.documentElement.dataset.theme).toBe('dark');
    expect(localStorage.getItem('tavlo.theme')).toBe('dark');
    expect(screen.getByRole('menu', { name: 'Account' })).toBeTruthy();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('menu', { name: 'Account' })).toBeNull();

    const strip = screen.getByRole('button', { name: 'Collapse sidebar' }).parentElement!;
    const windowCalls = () => bridge.commands().filter((c) => c.startsWith('plugin:window'));
    // A press alone, a press moved less than the threshold, a press let go: no drag.
    fireEvent.mouseDown(strip, { button: 0, detail: 1, clientX: 300, clientY: 10 });
    fireEvent.mouseMove(window, { buttons: 1, clientX: 302, clientY: 11 });
    fireEvent.mouseUp(window, { button: 0 });
    fireEvent.mouseMove(window, { buttons: 0, clientX: 340, clientY: 10 });
    expect(windowCalls()).toEqual([]);
    // Moved far enough with the button held: one drag, however far the pointer goes on.
    fireEvent.mouseDown(strip, { button: 0, detail: 1, clientX: 300, clientY: 10 });
    fireEvent.mouseMove(window, { buttons: 1, clientX: 306, clientY: 10 });
    fireEvent.mouseMove(window, { buttons: 1, clientX: 320, clientY: 10 });
    fireEvent.mouseDown(strip, { button: 0, detail: 2, clientX: 300, clientY: 10 });
    fireEvent.mouseDown(strip, { button: 0, detail: 3, clientX: 300, clientY: 10 });
    fireEvent.mouseUp(window, { button: 0 });
    fireEvent.mouseDown(strip, { button: 0, detail: 4, clientX: 300, clientY: 10 });
    fireEvent.mouseDown(strip, { button: 2, detail: 1, clientX: 300, clientY: 10 });
    fireEvent.mouseDown(screen.getByRole('button', { name: 'Collapse sidebar' }), { button: 0, detail: 1 });
    fireEvent.mouseMove(window, { buttons: 1, clientX: 360, clientY: 10 });
    expect(windowCalls()).toEqual([
      'plugin:window|start_dragging',
      'plugin:window|internal_toggle_maximize',
      'plugin:window|internal_toggle_maximize',
    ]);
    fireEvent.click(screen.getByRole('button', { name: 'Collapse sidebar' }));
    expect(screen.queryByAltText('Tavlo')).toBeNull();
    expect(screen.queryByRole('navigation', { name: 'Primary' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Expand sidebar' })).toBeTruthy();
  });

  it('navigates the daily-brief desks with crumbs, and remembers the group closed', async () => {
    signedInBridge();
    render(<AppRoot />);
    fireEvent.click(await screen.findByRole('button', { name: 'Technology' }));
    const nav = () => screen.getByRole('navigation', { name: 'Breadcrumb' });
    expect(within(nav()).getByRole('button', { name: 'Daily Brief' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Technology' }).getAttribute('aria-current')).toBe('page');
    fireEvent.click(within(nav()).getByRole('button', { name: 'Daily Brief' }));
    expect(screen.getByRole('button', { name: 'All Stories' }).getAttribute('aria-current')).toBe('page');
    expect(within(nav()).queryByRole('button')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: /Daily Brief/ , expanded: true }));
    expect(localStorage.getItem('tavlo.rail.dailyBrief.open')).toBe('false');
  });

  it('shows help failures in the error line and signs out through the menu', async () => {
    const bridge = signedInBridge().on('open_help', () => Promise.reject('no browser configured'));
    render(<AppRoot />);
    fireEvent.click(await screen.findByRole('button', { name: /Ada Lovelace/ }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Help' }));
    await screen.findByText('no browser configured');
    fireEvent.click(screen.getByRole('button', { name: /Ada Lovelace/ }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Sign out' }));
    expect(bridge.commands()).toContain('sign_out');
  });
});
