// Browser tests: the built page (dist/) in headless Chromium with a fake bridge. Runs every
// *.test.mjs beside this file (BROWSER_TESTS=word runs only the tests whose file or name holds it).
// Run `npm run build` first (npm run test:browser does). Screenshots go to test-results/.
// A test skipped for want of WebKitGTK fails the run unless TAVLO_ALLOW_WEBKIT_SKIP=1: CI must run it.
import { mkdir, readdir } from 'node:fs/promises';
import { chromium } from 'playwright-core';
import { dist, results, Skip, tests } from './harness.mjs';
import { serveStatic } from './server.mjs';

const CHROMIUM = process.env.CHROMIUM ?? '/usr/bin/chromium';
const CHROMIUM_FLAGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

const here = new URL('.', import.meta.url);
const filter = process.env.BROWSER_TESTS ?? '';
for (const file of (await readdir(here)).filter((name) => name.endsWith('.test.mjs')).sort()) {
  const before = tests.length;
  await import(new URL(file, here).href);
  for (const t of tests.slice(before)) t.file = file;
}

async function main() {
  await mkdir(results, { recursive: true });
  const server = await serveStatic(dist);
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_FLAGS });
  let failed = 0;
  let skipped = 0;
  let ran = 0;
  try {
    for (const { name, fn, file } of tests) {
      if (filter && !name.includes(filter) && !file.includes(filter)) continue;
      ran += 1;
      try {
        await fn({ browser, url: server.url });
        console.log(`ok   ${name}`);
      } catch (e) {
        if (e instanceof Skip) {
          skipped += 1;
          console.log(`skip ${name}\n     ${e.message}`);
          continue;
        }
        failed += 1;
        console.log(`FAIL ${name}\n     ${e?.stack ?? e}`);
      }
    }
  } finally {
    await browser.close();
    await server.close();
  }
  console.log(`${ran - failed - skipped}/${ran} browser tests passed, ${skipped} skipped; screenshots in test-results/`);
  const skipsAllowed = process.env.TAVLO_ALLOW_WEBKIT_SKIP === '1';
  if (skipped && !skipsAllowed) console.log('FAIL skipped tests: scripts/setup.sh installs what they need (or TAVLO_ALLOW_WEBKIT_SKIP=1)');
  process.exitCode = failed || (skipped && !skipsAllowed) ? 1 : 0;
}

await main();
