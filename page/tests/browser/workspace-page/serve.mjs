// Builds the workspace's test-only page once per run and serves it on loopback for one test.
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { serveStatic } from '../server.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
let built = null;

/** Runs `fn` with the URL of the built test page; the server stops when `fn` ends. */
export async function withWorkspacePage(fn) {
  built ??= build({ configFile: `${here}vite.config.ts`, logLevel: 'warn' });
  await built;
  const server = await serveStatic(`${here}dist`);
  try {
    return await fn(server.url);
  } finally {
    await server.close();
  }
}
