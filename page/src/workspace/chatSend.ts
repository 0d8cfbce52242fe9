// The page's one chat send in flight. The chat events carry no project or call identifier, so only
// one send may run on the whole page at a time: its events are applied to its own pending answer,
// which belongs to the project it was sent from, whichever project is on screen meanwhile.
//
// A send ends only once the stored history has been reloaded: until then its question and its streamed
// answer stay on screen and the composer stays busy, and the reloaded turns replace them in the same
// commit, so the answer never vanishes for a round trip and no later question can be wiped by the reload.
import { flushSync } from 'react-dom';
import { errorText } from '../lib/bridge';
import {
  listenProjectChatCitation,
  listenProjectChatDelta,
  listenProjectChatRetrieval,
  projectChat,
  projectChatHistory,
} from '../lib/nativeApi';
import type { ChatCitation, ChatTurn, PendingAnswer } from './types';

export interface ChatSendState {
  projectUuid: string;
  /** The question as shown while it is sent, until the stored history replaces it. */
  question: ChatTurn;
  pending: PendingAnswer;
}

/** How a send ended, handed to the chat view that shows its project at that moment. */
export interface ChatSendEnd {
  projectUuid: string;
  question: ChatTurn;
  /** The stored history after the answer; null when the send or the reload failed. */
  turns: ChatTurn[] | null;
  /** The answer's own turn, shown after the question when the reload failed. */
  answer: ChatTurn | null;
  error: string | null;
}

let current: ChatSendState | null = null;
const listeners = new Set<() => void>();
const endListeners = new Set<(end: ChatSendEnd) => void>();
// The last failed send's text by project: a view covered by a document, or showing another project,
// when the send failed shows it once its chat shows that project again, until that project sends again.
const failures = new Map<string, string>();

function publish(next: ChatSendState | null) {
  current = next;
  for (const listener of Array.from(listeners)) listener();
}

export const chatSendSnapshot = () => current;

/** Which project sends which question: the same object for the whole send. */
export interface ChatSendOwner {
  projectUuid: string;
  question: ChatTurn;
}

let owner: ChatSendOwner | null = null;
/** The send as the chat view renders it: what streams in renders only the pending answer (`chatSendView`). */
export function chatSendOwner(): ChatSendOwner | null {
  if (!current) return (owner = null);
  if (!owner || owner.projectUuid !== current.projectUuid || owner.question !== current.question)
    owner = { projectUuid: current.projectUuid, question: current.question };
  return owner;
}

/** What the pending answer shows of the send, except the growing text: the same object until it changes. */
export interface ChatSendView {
  /** The answer's first words have arrived. */
  writing: boolean;
  retrieval: number | null;
  citations: ChatCitation[];
}

let view: ChatSendView | null = null;
/** The send as the pending answer renders it: a streamed delta changes only the text, so it renders only that. */
export function chatSendView(): ChatSendView | null {
  if (!current) return (view = null);
  const { retrieval, citations, text } = current.pending;
  const writing = text !== '';
  if (!view || view.writing !== writing || view.retrieval !== retrieval || view.citations !== citations)
    view = { writing, retrieval, citations };
  return view;
}

/** The text of the answer being written ('' outside a send). */
export const chatSendText = () => current?.pending.text ?? '';
export function subscribeChatSend(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** Hears the end of every send; the listener applies what belongs to the project it shows. */
export function onChatSendEnd(listener: (end: ChatSendEnd) => void): () => void {
  endListeners.add(listener);
  return () => {
    endListeners.delete(listener);
  };
}

/** The failure of the project's last send, or null when it did not fail (or has not been sent since). */
export const chatSendFailure = (projectUuid: string): string | null => failures.get(projectUuid) ?? null;

function update(change: (pending: PendingAnswer) => PendingAnswer) {
  if (!current) return;
  publish({ ...current, pending: change(current.pending) });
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
 * The chat command, with the chat events listened to for exactly its duration. Listening starts and
 * the call goes out before this returns: a view's render of the send then overlaps the wire instead
 * of delaying the question.
 */
async function streamAnswer(projectUuid: string, message: string): Promise<unknown> {
  const subscriptions = [
    listenProjectChatRetrieval((r) => applyChatRetrieval(r.passages)),
    listenProjectChatDelta(applyChatDelta),
    listenProjectChatCitation(applyChatCitation),
  ];
  try {
    return await projectChat(projectUuid, message);
  } finally {
    for (const s of await Promise.allSettled(subscriptions)) if (s.status === 'fulfilled') s.value().catch(() => undefined);
  }
}

const turnsOf = (answer: unknown) => {
  const list = (answer as { turns?: unknown } | null)?.turns;
  return Array.isArray(list) ? (list as ChatTurn[]) : null;
};
const turnOf = (answer: unknown) => {
  const turn = (answer as { turn?: unknown } | null)?.turn;
  return turn && typeof turn === 'object' ? (turn as ChatTurn) : null;
};

/**
 * Sends one question for a project: the chat, then the stored history reloaded, then the end. Rejects
 * at once with SEND_BUSY while any send runs; otherwise it settles when the send has ended, and its
 * outcome reaches the views through `onChatSendEnd`.
 */
export async function sendProjectChat(projectUuid: string, question: ChatTurn): Promise<void> {
  if (current) throw SEND_BUSY;
  failures.delete(projectUuid);
  publish({ projectUuid, question, pending: { text: '', citations: [], retrieval: null } });
  const end: ChatSendEnd = { projectUuid, question, turns: null, answer: null, error: null };
  // Asked at once, in the same task as the key press: the views render the send while it travels.
  const answer = streamAnswer(projectUuid, question.content);
  try {
    end.answer = turnOf(await answer);
    end.turns = await projectChatHistory(projectUuid).then(turnsOf, () => null);
  } catch (e) {
    end.error = errorText(e);
  } finally {
    if (end.error !== null) failures.set(projectUuid, end.error);
    // What the view shows of the send and the send's outcome change in one commit.
    flushSync(() => {
      try {
        for (const listener of Array.from(endListeners)) listener(end);
      } finally {
        publish(null);
      }
    });
  }
}
