// The page's one chat send in flight. The chat events carry no project or call identifier, so only
// one send may run on the whole page at a time: its events are applied to its own pending answer,
// which belongs to the project it was sent from, whichever project is on screen meanwhile.
import { listenProjectChatCitation, listenProjectChatDelta, listenProjectChatRetrieval, projectChat } from '../lib/nativeApi';
import type { ChatCitation, PendingAnswer } from './types';

export interface ChatSendState {
  projectUuid: string;
  pending: PendingAnswer;
}

let current: ChatSendState | null = null;
const listeners = new Set<() => void>();

function publish(next: ChatSendState | null) {
  current = next;
  for (const listener of Array.from(listeners)) listener();
}

export const chatSendSnapshot = () => current;
export function subscribeChatSend(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

function update(change: (pending: PendingAnswer) => PendingAnswer) {
  if (!current) return;
  publish({ projectUuid: current.projectUuid, pending: change(current.pending) });
}

/** Handlers of the three chat events; outside a send they change nothing. */
export const applyChatDelta = (text: unknown) => {
  if (typeof text === 'string' && text) update((p) => ({ ...p, text: p.text + text }));
};
export const applyChatCitation = (citation: unknown) => {
  if (citation && typeof citation === 'object') update((p) => ({ ...p, citations: [...p.citations, citation as ChatCitation] }));
};
export const applyChatRetrieval = (passages: unknown) => {
  if (typeof passages === 'number') update((p) => ({ ...p, retrieval: passages }));
};

export const SEND_BUSY = 'another send is in flight';

/**
 * Sends one message for a project. Rejects at once with SEND_BUSY while any send runs. The chat
 * events are listened to for exactly the duration of the send.
 */
export async function sendProjectChat(projectUuid: string, message: string): Promise<unknown> {
  if (current) throw SEND_BUSY;
  publish({ projectUuid, pending: { text: '', citations: [], retrieval: null } });
  const stops: (() => Promise<void>)[] = [];
  try {
    const subscriptions = await Promise.allSettled([
      listenProjectChatRetrieval((r) => applyChatRetrieval(r.passages)),
      listenProjectChatDelta(applyChatDelta),
      listenProjectChatCitation(applyChatCitation),
    ]);
    for (const s of subscriptions) if (s.status === 'fulfilled') stops.push(s.value);
    return await projectChat(projectUuid, message);
  } finally {
    for (const stop of stops) stop().catch(() => undefined);
    publish(null);
  }
}
