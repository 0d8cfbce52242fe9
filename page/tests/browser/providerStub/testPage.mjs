// The test build's page (vite build --mode provider-stub): the app's document plus a policy that
// admits the stub payment provider on loopback, and the stub's script ahead of the page's module.
// The app itself keeps its one policy; this file is used by that build mode only.
import { createHash } from 'node:crypto';

/** Where the stub's script and frame live: any loopback port, since the test picks a free one. */
export const PROVIDER_ORIGIN = 'http://127.0.0.1:*';
/** The page asks its own server for the script, which sends it on to the provider's origin. */
export const PROVIDER_SCRIPT_PATH = '/provider-stub/stripe.js';

/** @returns {import('vite').Plugin} */
export function providerStubPage() {
  return {
    name: 'tavlo-provider-stub-page',
    transformIndexHtml: {
      order: 'post',
      handler(html) {
        const theme = html.match(/<script>([\s\S]*?)<\/script>/)?.[1] ?? '';
        const themeHash = createHash('sha256').update(theme).digest('base64');
        const policy = [
          "default-src 'self'",
          `script-src 'self' 'sha256-${themeHash}' ${PROVIDER_ORIGIN}`,
          "style-src 'self' 'unsafe-inline'",
          "img-src 'self' data:",
          `frame-src ${PROVIDER_ORIGIN}`,
          `connect-src 'self' ${PROVIDER_ORIGIN}`,
        ].join('; ');
        return html
          .replace('<head>', `<head>\n    <meta http-equiv="Content-Security-Policy" content="${policy}" />`)
          .replace('<script type="module"', `<script src="${PROVIDER_SCRIPT_PATH}"></script>\n    <script type="module"`);
      },
    },
  };
}
