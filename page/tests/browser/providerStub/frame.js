// The stub's card frame: on the page's request it confirms with the stub provider's server
// (its own origin) and answers the page with the outcome only, never the card details.
window.addEventListener('message', async (event) => {
  const { id, kind, clientSecret } = event.data ?? {};
  if (!id) return;
  const number = document.getElementById('number').value.replace(/\s+/g, '');
  const answer = await fetch('/v1/confirm', {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ kind, clientSecret, number }),
  }).then((r) => r.json());
  event.source.postMessage({ id, result: answer }, event.origin);
});
