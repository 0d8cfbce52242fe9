// Drives the end-to-end checks from inside the real web view and reports them through the bridge.
// The harness (gui_probe.cpp) lists only the first inline script's hash in the page's policy.

const results = [];
const check = (name, ok, detail = '') => results.push({ name, ok: Boolean(ok), detail: String(detail) });
const bridge = window.__TAVLO_BRIDGE__;
const invoke = (cmd, args) => bridge.invoke(cmd, args);
const settle = (promise) => promise.then((value) => ({ ok: true, value }), (error) => ({ ok: false, error }));
const nextMessage = (kind) =>
  new Promise((resolve) => {
    const seen = [];
    window.addEventListener('message', function onMessage(event) {
      if (!event.data || event.data.probe !== kind) return;
      seen.push(event.data);
      if (seen.length === 1) resolve(seen);
    });
  });

async function pageChecks(config) {
  check('page is served from the application origin', location.href.startsWith('tavlo-app://localhost/'), location.href);
  check('page is a secure context', window.isSecureContext);
  check('inline script with a listed hash runs', window.__inlineListed === true);
  check('inline script without a listed hash does not run', window.__inlineUnlisted === undefined);
  const win = await invoke('__test_window', {});
  check('the window is "main", titled "Tavlo", 1280 x 800, with its icon',
        win.label === 'main' && win.title === 'Tavlo' && win.width === 1280 && win.height === 800 && win.icon,
        JSON.stringify(win));
  check('the bridge names the build\'s site-icon origin, read-only',
        bridge.faviconOrigin === config.faviconOrigin && Object.isFrozen(bridge), bridge.faviconOrigin);
  if (config.iconOrigin) {
    const icon = new Image();
    const loaded = new Promise((resolve) => {
      icon.onload = () => resolve(true);
      icon.onerror = () => resolve(false);
    });
    icon.src = `${config.iconOrigin}/ip3/probe.example.ico`;
    check('a site icon from the loopback stand-in loads over its TLS', (await loaded) && icon.naturalWidth === 16, icon.src);
  }
  const injected = document.createElement('script');
  injected.textContent = 'window.__inlineInjected = true;';
  document.head.appendChild(injected);
  check('injected inline script does not run', window.__inlineInjected === undefined);
}

async function invokeChecks() {
  const value = { text: 'ü "quoted" \\ \u2028', list: [1, 2.5, null, true], nested: JSON.parse('{"__proto__":"kept"}') };
  // The native side keeps object keys in byte order: compare with sorted keys.
  const canonical = (v) => JSON.stringify(v, (k, x) => (x && typeof x === 'object' && !Array.isArray(x)
    ? Object.fromEntries(Object.keys(x).sort().map((key) => [key, x[key]])) : x));
  const echo = await settle(invoke('__test_echo', { from: 'top', value }));
  check('invoke round-trips a JSON value', echo.ok && canonical(echo.value) === canonical(value),
        JSON.stringify(echo));

  const cases = [
    ['__no_such_command', 'not found'],
    ['__Test_echo', 'not found'],
    ['__test_echo ', 'not found'],
    ['plugin:event|emit', 'not found'],
    ['plugin:process|exit', 'not allowed'],
    ['plugin:dialog|message', 'not allowed'],
  ];
  for (const [name, expected] of cases) {
    const outcome = await settle(invoke(name, {}));
    check(`"${name}" rejects with a plain string (${expected})`,
          !outcome.ok && typeof outcome.error === 'string' && outcome.error.includes(expected), JSON.stringify(outcome));
  }
  const badArgs = await settle(invoke('__test_echo', {}));
  check('a missing argument rejects naming the command and the key',
        !badArgs.ok && typeof badArgs.error === 'string' && badArgs.error.includes('__test_echo') && badArgs.error.includes('from'),
        JSON.stringify(badArgs));
}

async function frameChecks(frameOrigin) {
  const reports = [];
  const frames = [
    ['cross-origin', { src: `${frameOrigin}/frame.html?kind=cross-origin` }],
    ['sandboxed cross-origin', { src: `${frameOrigin}/frame.html?kind=sandboxed`, sandbox: 'allow-scripts' }],
  ];
  for (const [label, attributes] of frames) {
    const report = nextMessage('frame');
    const frame = document.createElement('iframe');
    Object.assign(frame, attributes);
    if (attributes.sandbox) frame.setAttribute('sandbox', attributes.sandbox);
    document.body.appendChild(frame);
    const [data] = await report;
    reports.push(data);
    check(`${label} frame has no bridge and no message handler`, !data.bridge && !data.handler && !data.topBridge,
          JSON.stringify(data));
  }
  // A sandboxed document of our own origin and a data: frame both have an opaque origin: the policy
  // refuses their scripts outright, and they get no user script either. Added for completeness.
  const sandboxedOwn = document.createElement('iframe');
  sandboxedOwn.setAttribute('sandbox', 'allow-scripts');
  sandboxedOwn.src = '/frame.html';
  document.body.appendChild(sandboxedOwn);
  const dataFrame = document.createElement('iframe');
  dataFrame.src = 'data:text/html,<p>data frame</p>';
  document.body.appendChild(dataFrame);
  // Anything a frame managed to send would have reached the native side before the frame reported.
  const reached = await invoke('__test_frame_calls', {});
  check('no frame reached a command', reached === 0, reached);
}

async function navigationChecks() {
  location.href = 'https://example.invalid/scripted';
  for (let i = 0; i < 3; i += 1) await invoke('__test_echo', { from: 'top' });
  await new Promise((resolve) => setTimeout(resolve, 300));
  const opened = await invoke('__test_opened_urls', {});
  check('a scripted external navigation is refused, not opened', !opened.includes('https://example.invalid/scripted'),
        JSON.stringify(opened));
  check('the page is still the application page', location.href.startsWith('tavlo-app://localhost/'));
  const before = window.open('https://example.invalid/popup');
  check('window.open without a user action opens nothing', before === null);

  // A link the user clicks goes to the system browser, and the page stays.
  const link = document.createElement('a');
  link.href = 'https://example.invalid/clicked';
  link.textContent = 'outside';
  link.style.cssText = 'position:fixed;left:10px;top:10px;width:200px;height:40px;display:block;';
  document.body.appendChild(link);
  const box = link.getBoundingClientRect();
  await invoke('__test_click', { x: Math.round(box.left + 20), y: Math.round(box.top + 20) });
  let openedAfterClick = [];
  for (let i = 0; i < 200 && !openedAfterClick.includes(link.href); i += 1) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    openedAfterClick = await invoke('__test_opened_urls', {});
  }
  check('a clicked external link opens in the system browser', openedAfterClick.includes(link.href),
        JSON.stringify(openedAfterClick));
  check('the page is still the application page after the click', location.href.startsWith('tavlo-app://localhost/'));
  link.remove();
}

async function burstChecks(count) {
  const received = [];
  const done = new Promise((resolve) => {
    const stopEnd = bridge.listen('test:burst-end', () => { stopEnd(); resolve(); });
  });
  const stop = bridge.listen('test:burst', (payload) => received.push(payload.i));
  const second = [];
  const stopSecond = bridge.listen('test:burst', (payload) => second.push(payload.i));
  const started = performance.now();
  await invoke('__test_burst', { count });
  await done;
  const elapsed = performance.now() - started;
  stop();
  stopSecond();
  let inOrder = received.length === count;
  for (let i = 0; inOrder && i < count; i += 1) inOrder = received[i] === i;
  check(`a burst of ${count} events arrives complete and in order`, inOrder, `received ${received.length}`);
  check('every listener of an event gets it', second.length === count, `second listener ${second.length}`);
  return elapsed;
}

async function bench() {
  // The page's clock is coarse (about a millisecond), so calls are timed in batches of 25 and the
  // median is taken over the 40 batches' per-call times.
  const perCall = [];
  for (let batch = 0; batch < 40; batch += 1) {
    const started = performance.now();
    for (let i = 0; i < 25; i += 1) await invoke('__test_noop', {});
    perCall.push((performance.now() - started) / 25);
  }
  perCall.sort((a, b) => a - b);
  const median = (perCall[19] + perCall[20]) / 2;
  const burstMs = await burstChecks(10000);
  return { medianRoundTripMs: median, burstMs };
}

async function main() {
  const config = await invoke('__test_config', {});
  let figures = null;
  try {
    if (config.bench) {
      figures = await bench();
    } else {
      await pageChecks(config);
      await invokeChecks();
      await frameChecks(config.frameOrigin);
      await navigationChecks();
      await burstChecks(10000);
    }
  } catch (error) {
    check('probe ran to the end', false, error && error.stack ? error.stack : error);
  }
  document.getElementById('status').textContent = 'done';
  await invoke('__test_done', { results, figures });
}

main();
