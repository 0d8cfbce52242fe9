// The first comparison by the locale (the rail sorts its desks so) and the first date or number
// format each cost a few milliseconds in the app's engine: the locale's collation and calendar data
// are read then, once per process. A short-lived worker reads them on a thread of its own while the
// main thread parses the signed-in frame, so the frame's first rendering finds them read.
let started = false;

export function warmLocaleData(): void {
  if (started || typeof Worker === 'undefined') return;
  started = true;
  try {
    new Worker(new URL('./localeData.worker.ts', import.meta.url), { name: 'locale-data' });
  } catch {
    // no worker: the data is read at its first use, as it would be anyway
  }
}
