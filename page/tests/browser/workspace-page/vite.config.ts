// Builds the workspace's test-only page (browser tests and the scroller benchmark), never shipped.
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

const here = fileURLToPath(new URL('.', import.meta.url));

export default defineConfig({
  root: here,
  base: '/',
  logLevel: 'warn',
  plugins: [react(), tailwindcss()],
  build: { outDir: `${here}dist`, emptyOutDir: true, modulePreload: false, chunkSizeWarningLimit: 4096 },
});
