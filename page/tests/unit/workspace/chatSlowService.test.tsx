// The project chat on a slow service: the end of a send waits for the stored history, a question sent
// around a reload is never lost, and a failure reaches its own project's chat even when it happened out
// of sight.
import { describe, expect, it } from 'vitest';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { ResearchViews } from '../../../src/lib/researchViews';
import { ProjectChat } from '../../../src/workspace/ProjectChat';
import { ProjectWorkspace } from '../../../src/workspace/ProjectWorkspace';
import { installSlowBridge, type SlowBridge } from '../../support/slowBridge';
import { findEnabledButton } from '../../support/queries';

const TURN = (cuid: string, role: string, content: string) => ({ cuid, role, content, citations: [], createdAt: null });
const HISTORY = [TURN('t1', 'user', 'Hello?'), TURN('t2', 'assistant', 'Hi there.')];

/** A service whose stored history grows with each answered question, as the real one's does. */
function chatService(): SlowBridge {
  const stored = [...HISTORY];
  return installSlowBridge()
    .on('project_chat_history', () => ({ turns: [...stored] }))
    .on('project_chat', ({ message }: Record<string, unknown>) => {
      const n = stored.length;
      const answer = TURN(`t${n + 2}`, 'assistant', `Stored answer to ${String(message)}`);
      stored.push(TURN(`t${n + 1}`, 'user', String(message)), answer);
      return { turn: answer };
    })
    .on('project_products', { products: [] })
    .on('project_reports', { items: [] });
}

const composer = () => screen.getByRole('textbox', { name: 'Message' }) as HTMLTextAreaElement;
const sendButton = () => screen.getByRole('button', { name: 'Send' }) as HTMLButtonElement;
const pendingAnswer = () => document.querySelector('[data-slot=pending-answer]');
const userTurns = () =>
  Array.from(document.querySelectorAll('[data-scroll-anchor=true]'), (el) => el.querySelector('.whitespace-pre-wrap')?.textContent);
function type(text: string) {
  fireEvent.change(composer(), { target: { value: text } });
  fireEvent.keyDown(composer(), { key: 'Enter' });
}
const waitHeld = (bridge: SlowBridge, cmd: string, count = 1) => waitFor(() => expect(bridge.heldCount(cmd)).toBe(count));
const release = (bridge: SlowBridge, cmd: string) => act(async () => void bridge.release(cmd));
const emit = (bridge: SlowBridge, event: string, payload: unknown) => act(() => bridge.emit(event, payload));

async function openChat(bridge: SlowBridge) {
  render(<ProjectChat project={{ uuid: 'slow-1', name: 'Northwind' }} />);
  await screen.findByText('Hi there.');
  return bridge;
}

/** Sends `question` and streams a few words of its answer while the chat command is held. */
async function sendAndStream(bridge: SlowBridge, question: string, words: string) {
  bridge.hold('project_chat');
  type(question);
  await waitHeld(bridge, 'project_chat');
  await waitFor(() => expect(bridge.listenerCount('project:chat-delta')).toBe(1));
  emit(bridge, 'project:chat-delta', { text: words });
  await waitFor(() => expect(pendingAnswer()?.textContent).toContain(words));
}

/** Lets the chat's answer go while the history reload that follows it is held. */
async function answerWithReloadHeld(bridge: SlowBridge) {
  bridge.hold('project_chat_history');
  await release(bridge, 'project_chat');
  await waitHeld(bridge, 'project_chat_history');
}

describe('the end of a send on a slow service', () => {
  it('keeps the streamed answer on screen and the composer busy until the slower history reload holds it', async () => {
    const bridge = await openChat(chatService());
    await sendAndStream(bridge, 'Did margins hold?', 'Margins held.');
    await answerWithReloadHeld(bridge);

    // The answer is written and the history is on its way: nothing vanishes, nothing can be sent.
    expect(pendingAnswer()?.textContent).toContain('Margins held.');
    expect(userTurns()).toEqual(['Hello?', 'Did margins hold?']);
    expect(composer().disabled).toBe(true);
    fireEvent.change(composer(), { target: { value: 'Too soon?' } });
    expect(sendButton().disabled).toBe(true);
    emit(bridge, 'project:chat-delta', { text: ' stray' }); // the stream has ended: no longer heard
    expect(pendingAnswer()?.textContent).not.toContain('stray');

    await release(bridge, 'project_chat_history');
    await screen.findByText('Stored answer to Did margins hold?');
    expect(pendingAnswer()).toBeNull();
    expect(userTurns()).toEqual(['Hello?', 'Did margins hold?']);
    expect(composer().disabled).toBe(false);
  });

  it('a question sent as soon as the composer allows it keeps both questions through both reloads', async () => {
    const bridge = await openChat(chatService());
    await sendAndStream(bridge, 'First question', 'First words.');
    await answerWithReloadHeld(bridge);
    type('Second question'); // during the reload: refused, nothing is sent
    expect(bridge.calls.filter((c) => c.cmd === 'project_chat')).toHaveLength(1);

    await release(bridge, 'project_chat_history');
    await waitFor(() => expect(composer().disabled).toBe(false));
    await sendAndStream(bridge, 'Second question', 'Second words.');
    expect(userTurns()).toEqual(['Hello?', 'First question', 'Second question']);
    expect(screen.getByText('Stored answer to First question')).toBeTruthy();

    await release(bridge, 'project_chat');
    await waitHeld(bridge, 'project_chat_history');
    expect(userTurns()).toEqual(['Hello?', 'First question', 'Second question']);
    await release(bridge, 'project_chat_history');
    await screen.findByText('Stored answer to Second question');
    expect(userTurns()).toEqual(['Hello?', 'First question', 'Second question']);
    expect(bridge.calls.filter((c) => c.cmd === 'project_chat').map((c) => c.args.message)).toEqual([
      'First question',
      'Second question',
    ]);
  });

  it('a history load that answers during a send keeps the question being sent', async () => {
    const bridge = chatService().hold('project_chat_history');
    render(<ProjectChat project={{ uuid: 'slow-1', name: 'Northwind' }} />);
    await waitHeld(bridge, 'project_chat_history');
    await sendAndStream(bridge, 'Asked before the history came', 'Words.');
    await release(bridge, 'project_chat_history'); // the view's own load, older than the question
    await screen.findByText('Hi there.');
    expect(userTurns()).toEqual(['Hello?', 'Asked before the history came']);
    expect(pendingAnswer()?.textContent).toContain('Words.');

    await release(bridge, 'project_chat');
    await waitHeld(bridge, 'project_chat_history');
    await release(bridge, 'project_chat_history');
    await screen.findByText('Stored answer to Asked before the history came');
    expect(userTurns()).toEqual(['Hello?', 'Asked before the history came']);
  });

  it('a failed reload after the answer shows the answer the chat returned, after its question', async () => {
    const bridge = await openChat(chatService());
    await sendAndStream(bridge, 'Why?', 'Because.');
    bridge.on('project_chat_history', () => Promise.reject('request failed: offline'));
    await answerWithReloadHeld(bridge);
    expect(pendingAnswer()).not.toBeNull();
    await release(bridge, 'project_chat_history');
    await screen.findByText('Stored answer to Why?');
    expect(userTurns()).toEqual(['Hello?', 'Why?']);
    expect(pendingAnswer()).toBeNull();
    expect(composer().disabled).toBe(false);
  });
});

// ---- a failure out of sight ---------------------------------------------------------------------

const research: ResearchViews = {
  ResearchPanel: () => <div />,
  ReportReader: () => <div />,
  ComparableReportReader: () => <div />,
  RunDialog: () => null,
};

function workspaceService(): SlowBridge {
  return chatService()
    .on('project_chat', () => {
      throw 'The assistant is busy; try again in a minute.';
    })
    .on('documents_list', { documents: [{ cuid: 'd1', name: 'q3.pdf', processingStatus: 'completed', indexedAt: 'x' }] })
    .on('documents_get', { document: { cuid: 'd1', name: 'q3.pdf', summary: 'A **summary**.' } })
    .on('artifacts_list', { artifacts: [] });
}

const FAILURE = 'The assistant is busy; try again in a minute.';
const NORTHWIND = { uuid: 'cover-1', name: 'Northwind' };
const GLOBEX = { uuid: 'cover-2', name: 'Globex' };

describe('a chat failure while something covers the chat', () => {
  it('shows when the chat of its project shows again, never in another project, and goes with the next send', async () => {
    const bridge = workspaceService().hold('project_chat');
    const view = render(<ProjectWorkspace project={NORTHWIND} research={research} />);
    await screen.findByText('Hi there.');
    type('Is the hub on time?');
    await waitHeld(bridge, 'project_chat');

    // A document covers the chat; the send fails meanwhile.
    fireEvent.click(await screen.findByText('q3.pdf'));
    await screen.findByText('summary');
    await release(bridge, 'project_chat');
    await waitFor(() => expect(bridge.heldCount()).toBe(0));

    // Another project's chat never shows it.
    view.rerender(<ProjectWorkspace project={GLOBEX} research={research} />);
    await screen.findByPlaceholderText('Ask about Globex…');
    await findEnabledButton('Add');
    expect(screen.queryByText(FAILURE)).toBeNull();

    // Its own project's chat does, with the composer free again.
    view.rerender(<ProjectWorkspace project={NORTHWIND} research={research} />);
    await screen.findByText(FAILURE);
    expect(composer().disabled).toBe(false);

    bridge.prompt('project_chat').on('project_chat', { turn: TURN('t9', 'assistant', 'On time.') });
    type('Try again');
    await waitFor(() => expect(screen.queryByText(FAILURE)).toBeNull());
    await waitFor(() => expect(composer().disabled).toBe(false));
    view.rerender(<ProjectWorkspace project={GLOBEX} research={research} />);
    view.rerender(<ProjectWorkspace project={NORTHWIND} research={research} />);
    await screen.findByText('Hi there.');
    expect(screen.queryByText(FAILURE)).toBeNull();
  });

  it('a failure while the chat shows another project waits for its own project', async () => {
    const bridge = workspaceService().hold('project_chat');
    const view = render(<ProjectChat project={NORTHWIND} />);
    await screen.findByText('Hi there.');
    type('Question');
    await waitHeld(bridge, 'project_chat');
    view.rerender(<ProjectChat project={GLOBEX} />);
    await screen.findByPlaceholderText('Ask about Globex…');
    await release(bridge, 'project_chat');
    await waitFor(() => expect(composer().disabled).toBe(false));
    expect(screen.queryByText(FAILURE)).toBeNull();
    view.rerender(<ProjectChat project={NORTHWIND} />);
    await screen.findByText(FAILURE);
  });
});
