// A stand-in for the payment provider's page script, served from its own loopback origin. It
// offers the four client operations the page uses; card details live only in its frame, which
// confirms with the stub provider's server and tells the page only the outcome.
(() => {
  // Filled in by the stub's server: the page fetched this script through a redirect, so its own
  // address names the page's origin, not the provider's.
  const origin = '__PROVIDER_ORIGIN__';
  const log = [];
  const plain = (value) =>
    JSON.parse(JSON.stringify(value ?? null, (key, v) => (v && v.__elementsGroup ? '[elements]' : v)));

  function confirmInFrame(group, kind) {
    return new Promise((resolve) => {
      if (!group?.frame?.contentWindow) return resolve({ error: { message: 'The payment form is not ready.' } });
      const id = Math.random().toString(36).slice(2);
      const onMessage = (event) => {
        if (event.origin !== origin || event.data?.id !== id) return;
        window.removeEventListener('message', onMessage);
        resolve(event.data.result);
      };
      window.addEventListener('message', onMessage);
      group.frame.contentWindow.postMessage({ id, kind, clientSecret: group.clientSecret }, origin);
    });
  }

  function Stripe(publishableKey) {
    log.push({ op: 'client', args: publishableKey });
    return {
      elements(options) {
        log.push({ op: 'elements', args: plain(options) });
        const group = {
          __elementsGroup: true,
          clientSecret: options?.clientSecret,
          frame: null,
          create(type, elementOptions) {
            log.push({ op: 'create', args: plain([type, elementOptions]) });
            return {
              mount(target) {
                const node = typeof target === 'string' ? document.querySelector(target) : target;
                const frame = document.createElement('iframe');
                frame.src = `${origin}/frame.html`;
                frame.title = 'Secure payment input frame';
                frame.style.cssText = 'width:100%;height:132px;border:0;display:block';
                node.appendChild(frame);
                group.frame = frame;
              },
              destroy() {
                group.frame?.remove();
                group.frame = null;
              },
            };
          },
        };
        return group;
      },
      async confirmPayment(options) {
        log.push({ op: 'confirmPayment', args: plain(options) });
        const result = await confirmInFrame(options?.elements, 'payment');
        return result.error ? { error: result.error } : { paymentIntent: { status: 'succeeded' } };
      },
      async confirmSetup(options) {
        log.push({ op: 'confirmSetup', args: plain(options) });
        const result = await confirmInFrame(options?.elements, 'setup');
        return result.error ? { error: result.error } : { setupIntent: { status: 'succeeded' } };
      },
      async handleNextAction(options) {
        log.push({ op: 'handleNextAction', args: plain(options) });
        return { paymentIntent: { status: 'succeeded' } };
      },
    };
  }
  Stripe.version = 'endive';
  window.Stripe = Stripe;
  window.__providerStub = { log };
})();
