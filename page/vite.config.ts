/// <reference types="vitest/config" />
import { defineConfig, type UserConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// The native shell embeds dist/: index.html, the entry module assets/index-<hash>.js, the interface
// chunk the sign-in screen runs (assets/mountApp-<hash>.js), the signed-in frame and one chunk per
// feature view loaded on first use (assets/<name>-<hash>.js), assets/index-<hash>.css and the wordmark.
// The mode "provider-stub" builds the browser tests' copy of the page (dist-provider-stub/), which
// admits a stub payment provider on loopback; the app's build never includes it.
export default defineConfig(async ({ mode }): Promise<UserConfig> => ({
  plugins: [
    react(),
    tailwindcss(),
    ...(mode === 'provider-stub' ? [(await import('./tests/browser/providerStub/testPage.mjs')).providerStubPage()] : []),
  ],
  base: '/',
  build: {
    outDir: mode === 'provider-stub' ? 'dist-provider-stub' : 'dist',
    emptyOutDir: true,
    cssCodeSplit: false,
    // A chunk's imports are asked for together with it (link rel=modulepreload), not after it is parsed.
    // WebKit keeps nothing the app's own scheme answers, so the module loader asks for each file again,
    // but by then its answer is at hand: the frame's calls still go out earlier than with a waterfall.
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
            },
          ],
        },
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
