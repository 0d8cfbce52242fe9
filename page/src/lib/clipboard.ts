// Text to the system clipboard. Resolves only once the write succeeded, so callers confirm nothing
// that did not happen.
export async function copyText(text: string): Promise<void> {
  if (typeof navigator === 'undefined' || !navigator.clipboard) throw 'The clipboard is not available here.';
  await navigator.clipboard.writeText(text);
}
