// WebKitGTK for the browser tests: WebKitWebDriver on a loopback port under its own Xvfb, driving
// WebKitGTK's MiniBrowser through plain WebDriver HTTP. `available()` says whether the machine has both.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';

const DRIVER = '/usr/bin/WebKitWebDriver';
const XVFB_RUN = '/usr/bin/xvfb-run';
const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

export const webkitAvailable = () => [DRIVER, XVFB_RUN, MINIBROWSER].every((path) => existsSync(path));

const freePort = () =>
  new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });

async function call(base, method, path, body) {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(60000),
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(`${method} ${path}: ${answer.value?.error}: ${answer.value?.message}`);
  return answer.value;
}

/** Runs `fn({ evaluate, screenshot })` in a MiniBrowser window at `url`, 1280 x 800. */
export async function withWebKit(url, fn) {
  const port = await freePort();
  // A process group of its own, so that stopping it takes Xvfb and the browser along.
  const driver = spawn(XVFB_RUN, ['-a', '-s', '-screen 0 1400x900x24', DRIVER, `--port=${port}`, '--host=127.0.0.1'], {
    stdio: 'ignore',
    detached: true,
  });
  const base = `http://127.0.0.1:${port}`;
  let session = null;
  try {
    for (let i = 0; ; i += 1) {
      try {
        await call(base, 'GET', '/status');
        break;
      } catch (e) {
        if (i > 100) throw e;
        await new Promise((r) => setTimeout(r, 100));
      }
    }
    session = (
      await call(base, 'POST', '/session', {
        capabilities: {
          alwaysMatch: {
            browserName: 'MiniBrowser',
            'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] },
          },
        },
      })
    ).sessionId;
    const at = `/session/${session}`;
    await call(base, 'POST', `${at}/window/rect`, { width: 1280, height: 800 });
    await call(base, 'POST', `${at}/url`, { url });
    const evaluate = (fn, arg) =>
      call(base, 'POST', `${at}/execute/sync`, { script: `return (${fn.toString()})(arguments[0]);`, args: [arg ?? null] });
    const screenshot = async (path) => {
      await evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      await writeFile(path, Buffer.from(await call(base, 'GET', `${at}/screenshot`), 'base64'));
    };
    return await fn({ evaluate, screenshot });
  } finally {
    if (session) await call(base, 'DELETE', `/session/${session}`).catch(() => undefined);
    try {
      process.kill(-driver.pid, 'SIGTERM');
    } catch {
      // already gone
    }
  }
}
