// The page's own window events, through which features meet without importing each other. Each is a
// CustomEvent on the window; a project event carries its project and other projects' views ignore it.

export interface RunRequestDetail {
  projectUuid: string;
  sku?: string | null;
  name?: string | null;
  focus?: string | null;
}

export interface PageEvents {
  /** The wallet lacks this many agents for a run or a confirmation. */
  'billing:overage-needed': number;
  'billing:wallet-changed': unknown;
  /** Open the research panel's run dialog for a product. */
  'project:run-requested': RunRequestDetail;
  /** Research started in this project (the detail is its uuid). */
  'project:research-started': string;
  'project:document-created': unknown;
}

export type PageEventName = keyof PageEvents;

export function sendPageEvent<K extends PageEventName>(name: K, detail: PageEvents[K]): void {
  window.dispatchEvent(new CustomEvent(name, { detail }));
}

/** Listens until the returned function is called. */
export function onPageEvent<K extends PageEventName>(name: K, handler: (detail: PageEvents[K]) => void): () => void {
  const listener = (event: Event) => handler((event as CustomEvent<PageEvents[K]>).detail);
  window.addEventListener(name, listener);
  return () => window.removeEventListener(name, listener);
}
