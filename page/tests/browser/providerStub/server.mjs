// The stub payment provider on its own loopback origin: its page script, its card frame and a
// confirmation endpoint that keeps a log the tests read.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';

const here = new URL('.', import.meta.url);
const FILES = {
  '/stripe.js': ['stripe.js', 'text/javascript; charset=utf-8'],
  '/frame.html': ['frame.html', 'text/html; charset=utf-8'],
  '/frame.js': ['frame.js', 'text/javascript; charset=utf-8'],
};
export const DECLINED_CARD = '4000000000000002';

export function startProviderStub() {
  const confirmations = [];
  let origin = '';
  const server = createServer(async (req, res) => {
    const path = new URL(req.url ?? '/', 'http://127.0.0.1').pathname;
    if (req.method === 'POST' && path === '/v1/confirm') {
      let body = '';
      for await (const chunk of req) body += chunk;
      const { kind, clientSecret, number } = JSON.parse(body || '{}');
      let answer;
      if (!/^\d{15,16}$/.test(number ?? '')) answer = { error: { message: 'Your card number is incomplete.' } };
      else if (number === DECLINED_CARD) answer = { error: { message: 'Your card was declined.' } };
      else answer = { status: 'succeeded' };
      confirmations.push({ kind, clientSecret, last4: String(number).slice(-4), ok: !answer.error });
      res.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(answer));
      return;
    }
    const file = FILES[path];
    if (!file) return void res.writeHead(404).end('not found');
    const body = (await readFile(new URL(file[0], here), 'utf8')).replaceAll('__PROVIDER_ORIGIN__', origin);
    res.writeHead(200, { 'content-type': file[1] }).end(body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      origin = `http://127.0.0.1:${server.address().port}`;
      resolve({ origin, confirmations, close: () => new Promise((done) => server.close(() => done())) });
    });
  });
}
