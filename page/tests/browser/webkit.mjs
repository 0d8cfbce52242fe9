// WebKitGTK for browser tests: WebKitWebDriver driving MiniBrowser on a private Xvfb display.
// A minimal WebDriver client: sessions, navigation, scripts, elements, pointer actions, screenshots.
import { spawn } from 'node:child_process';
import { access, constants, readdir } from 'node:fs/promises';
import { createServer } from 'node:net';

export const WEBKIT_DRIVER = process.env.WEBKIT_DRIVER ?? '/usr/bin/WebKitWebDriver';
export const MINIBROWSER = process.env.MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

/** Whether the driver, the browser and Xvfb are installed (Debian: webkit2gtk-driver, xvfb). */
export async function webkitAvailable() {
  try {
    await Promise.all([WEBKIT_DRIVER, MINIBROWSER, '/usr/bin/Xvfb'].map((path) => access(path)));
    return true;
  } catch {
    return false;
  }
}

const freePort = () =>
  new Promise((resolve, reject) => {
    const server = createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });

/** The painting the app chooses on this machine (native/platform/linux/web_painting.cpp): where GL can only
 * be Mesa's software rasteriser, Skia on the CPU and no compositing (the app's views never use hardware
 * acceleration there), so that the engine here paints as in the app. */
async function appPaintingEnv() {
  const cpuRendering = process.env.WEBKIT_SKIA_ENABLE_CPU_RENDERING;
  if (cpuRendering === '0' || !(await glIsSoftware())) return {};
  // As in the app, a value the user set stays.
  return {
    WEBKIT_SKIA_ENABLE_CPU_RENDERING: cpuRendering ?? '1',
    WEBKIT_DISABLE_COMPOSITING_MODE: process.env.WEBKIT_DISABLE_COMPOSITING_MODE ?? '1',
  };
}

async function glIsSoftware() {
  const softwareGl = process.env.LIBGL_ALWAYS_SOFTWARE;
  if (softwareGl && softwareGl !== '0') return true;
  const nodes = await readdir('/dev/dri').catch(() => []);
  for (const name of nodes.filter((node) => node.startsWith('renderD'))) {
    if (await access(`/dev/dri/${name}`, constants.R_OK | constants.W_OK).then(() => true, () => false)) return false;
  }
  return true;
}

// Without GL compositing (the app's painting where GL is only software) WebKit takes a screenshot at the
// page's next repaint, which a page standing still never has: a transparent pixel that changes size for a
// few seconds after the request brings one, and then goes.
const REPAINT_SOON = `
  const dot = document.createElement('div');
  dot.style.cssText = 'position:fixed;right:0;bottom:0;width:1px;height:1px;pointer-events:none';
  document.documentElement.append(dot);
  let n = 0;
  const tick = setInterval(() => {
    dot.style.width = (++n % 2 + 1) + 'px';
    if (n >= 60) { clearInterval(tick); dot.remove(); }
  }, 50);`;

function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('/usr/bin/Xvfb', ['-displayfd', '3', '-screen', '0', '1280x900x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    xvfb.once('error', reject);
    xvfb.stdio[3].once('data', (data) => resolve({ display: `:${String(data).trim()}`, stop: () => xvfb.kill() }));
  });
}

async function waitForDriver(base) {
  for (let tries = 0; tries < 100; tries += 1) {
    try {
      if ((await fetch(`${base}/status`)).ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('WebKitWebDriver did not start');
}

/** Starts a display, the driver and one MiniBrowser session; `close` ends all three. */
export async function openWebKit() {
  const xvfb = await startXvfb();
  const port = await freePort();
  const driver = spawn(WEBKIT_DRIVER, [`--port=${port}`, '--host=127.0.0.1'], {
    env: { ...process.env, ...(await appPaintingEnv()), DISPLAY: xvfb.display },
    stdio: 'ignore',
  });
  const base = `http://127.0.0.1:${port}`;
  const stopAll = () => (driver.kill(), xvfb.stop());
  try {
    await waitForDriver(base);
    const request = async (method, path, body) => {
      const answer = await fetch(base + path, {
        method,
        headers: { 'content-type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
        signal: AbortSignal.timeout(30_000),
      });
      const { value } = await answer.json();
      if (!answer.ok) throw new Error(`${method} ${path}: ${value?.error}: ${value?.message}`);
      return value;
    };
    const { sessionId } = await request('POST', '/session', {
      capabilities: {
        alwaysMatch: { browserName: 'MiniBrowser', 'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] } },
      },
    });
    const s = `/session/${sessionId}`;
    const session = {
      goto: (url) => request('POST', `${s}/url`, { url }),
      /** Runs a function body in the page; `arguments` holds args. */
      run: (script, ...args) => request('POST', `${s}/execute/sync`, { script, args }),
      find: async (css) => (await request('POST', `${s}/element`, { using: 'css selector', value: css }))[ELEMENT],
      count: async (css) => (await request('POST', `${s}/elements`, { using: 'css selector', value: css })).length,
      click: (element) => request('POST', `${s}/element/${element}/click`, {}),
      /** Real pointer input: steps of { x, y, element? } moves and { down: button } / { up: button } presses. */
      pointer: (steps) =>
        request('POST', `${s}/actions`, {
          actions: [
            {
              type: 'pointer',
              id: 'mouse',
              parameters: { pointerType: 'mouse' },
              actions: steps.map((step) =>
                'down' in step
                  ? { type: 'pointerDown', button: step.down }
                  : 'up' in step
                    ? { type: 'pointerUp', button: step.up }
                    : { type: 'pointerMove', duration: 50, x: Math.round(step.x), y: Math.round(step.y), origin: step.element ? { [ELEMENT]: step.element } : 'viewport' },
              ),
            },
          ],
        }),
      releaseActions: () => request('DELETE', `${s}/actions`),
      screenshot: async () => {
        await request('POST', `${s}/execute/sync`, { script: REPAINT_SOON, args: [] });
        return Buffer.from(await request('GET', `${s}/screenshot`), 'base64');
      },
      setWindow: (rect) => request('POST', `${s}/window/rect`, rect),
    };
    return { session, close: async () => (await request('DELETE', s).catch(() => undefined), stopAll()) };
  } catch (e) {
    stopAll();
    throw e;
  }
}
