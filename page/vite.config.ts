/// <reference types="vitest/config" />
import { defineConfig, type UserConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { fileURLToPath } from 'node:url';
import type { ChunkingContext } from 'rolldown';

// The native shell embeds dist/: index.html, the entry module assets/index-<hash>.js, the interface
// chunk the sign-in screen runs (assets/mountApp-<hash>.js), the signed-in frame and one chunk per
// feature view loaded on first use (assets/<name>-<hash>.js), assets/index-<hash>.css and the wordmark.
// The mode "provider-stub" builds the browser tests' copy of the page (dist-provider-stub/), which
// admits a stub payment provider on loopback; the app's build never includes it.
function staticClosure(root: string, ctx: ChunkingContext): Set<string> {
  const seen = new Set<string>();
  const pending = [root];
  while (pending.length > 0) {
    const id = pending.pop()!;
    if (seen.has(id)) continue;
    seen.add(id);
    pending.push(...(ctx.getModuleInfo(id)?.importedIds ?? []));
  }
  return seen;
}

// The modules the signed-in frame imports statically and the entry does not: one chunk, asked for in
// one request, rather than a waterfall of small shared chunks that the module loader finds only as
// each importer is parsed; each request waits for the app process, which is busy early in a start.
// The walk follows every import, so the kit takes its Radix parts from radix-ui's per-part entry points
// ('radix-ui/dialog'): the package's index imports every part, and would bring the parts only other
// views use into this chunk.
let frameModules: Set<string> | null = null;
function signedInFrameChunk(id: string, ctx: ChunkingContext): string | null {
  if (!frameModules) {
    const entry = staticClosure(fileURLToPath(new URL('./src/main.tsx', import.meta.url)), ctx);
    const frame = staticClosure(fileURLToPath(new URL('./src/shell/Frame.tsx', import.meta.url)), ctx);
    frameModules = new Set([...frame].filter((module) => !entry.has(module)));
  }
  return frameModules.has(id) ? 'Frame' : null;
}

export default defineConfig(async ({ mode }): Promise<UserConfig> => ({
  plugins: [
    react(),
    tailwindcss(),
    { name: 'signed-in-frame-chunk', buildStart: () => void (frameModules = null) }, // a fresh graph per build
    ...(mode === 'provider-stub' ? [(await import('./tests/browser/providerStub/testPage.mjs')).providerStubPage()] : []),
  ],
  base: '/',
  build: {
    outDir: mode === 'provider-stub' ? 'dist-provider-stub' : 'dist',
    emptyOutDir: true,
    cssCodeSplit: false,
    // A chunk's imports are asked for together with it (link rel=modulepreload), not after it is parsed;
    // the app's scheme lets WebKit keep these content-named files, so the module loader takes the
    // preloaded ones instead of asking for them again.
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    rolldownOptions: {
      output: {
        // Everything the sign-in screen runs (React and the session gate) in one chunk beside the entry;
        // the signed-in frame's chunks import it.
        codeSplitting: {
          // Only the modules named; what they import from the entry stays in the entry.
          includeDependenciesRecursively: false,
          groups: [
            {
              name: 'mountApp',
              test: /node_modules[\\/](react|react-dom|scheduler)[\\/]|src[\\/](shell[\\/](mountApp|AppRoot|dragRegion|route|pinnedProjects)|session[\\/]SessionGate|lib[\\/](useLatestLoad|briefDesks|plugins))\.tsx?$|rolldown.runtime/,
              priority: 2,
            },
            { name: signedInFrameChunk, debugName: 'Frame', priority: 1 },
          ],
        },
        // Escaped past ASCII: one such character makes WebKit hold and parse the whole script as two
        // bytes a character.
        charset: 'ascii',
        entryFileNames: 'assets/index-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        // The one style sheet is named after the entry, like the script.
        assetFileNames: (asset) =>
          asset.names.some((name) => name.endsWith('.css')) ? 'assets/index-[hash][extname]' : 'assets/[name]-[hash][extname]',
      },
    },
  },
  test: {
    environment: 'jsdom',
    setupFiles: ['./tests/unit/setup.ts'],
    include: ['tests/unit/**/*.test.{ts,tsx}'],
    css: false,
    testTimeout: 20_000, // room for finds that wait on a busy machine (tests/unit/setup.ts)
  },
}));
