// Browser tests: the built page (dist/) in headless Chromium with a fake bridge. Runs every
// *.test.mjs beside this file (BROWSER_TESTS=word runs only the tests whose file or name holds it).
// Run `npm run build` first (npm run test:browser does). Screenshots go to test-results/.
import { mkdir, readdir } from 'node:fs/promises';
import { chromium } from 'playwright-core';
import { dist, results, tests } from './harness.mjs';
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
  let ran = 0;
  try {
    for (const { name, fn, file } of tests) {
      if (filter && !name.includes(filter) && !file.includes(filter)) continue;
      ran += 1;
      try {
        await fn({ browser, url: server.url });
        console.log(`ok   ${name}`);
      } catch (e) {
        failed += 1;
        console.log(`FAIL ${name}\n     ${e?.stack ?? e}`);
      }
    }
  } finally {
    await browser.close();
    await server.close();
  }
  console.log(`${ran - failed}/${ran} browser tests passed; screenshots in test-results/`);
  process.exitCode = failed ? 1 : 0;
}

await main();
