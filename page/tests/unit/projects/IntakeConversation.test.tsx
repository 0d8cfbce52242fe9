import { describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { IntakeConversation } from '../../../src/projects/IntakeConversation';
import { deferred, installFakeBridge } from '../../support/fakeBridge';

const question = (text: string, subjectName: string | null, transcript: string[]) => ({
  kind: 'question',
  text,
  subjectKind: 'company',
  subjectName,
  transcript,
});

const COMPANY_PLAN = {
  kind: 'plan',
  transcript: ['done'],
  subjectKind: 'company',
  subjectName: 'Northwind',
  subjectDomain: 'northwind.example',
  projectTitle: 'Northwind',
  rationale: 'Why.',
  recommendations: [{ sku: 'profile', name: 'Profile', why: 'Basics.', prefill: {}, fromCents: 4900 }],
};

function say(text: string) {
  const box = screen.getByRole('textbox', { name: 'Message' });
  fireEvent.change(box, { target: { value: text } });
  fireEvent.keyDown(box, { key: 'Enter' });
}

const interviewCalls = (bridge: ReturnType<typeof installFakeBridge>) =>
  bridge.calls.filter((c) => c.cmd === 'project_interview').map((c) => c.args);

describe('interview turns', () => {
  it('answers a question about a named company twice by itself, then shows the third', async () => {
    let turn = 0;
    const bridge = installFakeBridge().on('project_interview', () => {
      turn += 1;
      return question(`Question ${turn}`, 'Northwind', [`t${turn}`]);
    });
    render(<IntakeConversation onCreate={vi.fn()} busy={false} error={null} />);
    say('Northwind');
    await screen.findByText('Question 3');
    expect(screen.queryByText('Question 1')).toBeNull();
    expect(interviewCalls(bridge)).toEqual([
      { transcript: [], message: 'Northwind' },
      { transcript: ['t1'], message: 'A general overview — the basics of the business.' },
      { transcript: ['t2'], message: 'A general overview — the basics of the business.' },
    ]);
  });

  it('shows a question without a named subject at once', async () => {
    const bridge = installFakeBridge().on('project_interview', question('What are you deciding?', '', ['t1']));
    render(<IntakeConversation onCreate={vi.fn()} busy={false} error={null} />);
    say('Hello');
    await screen.findByText('What are you deciding?');
    expect(interviewCalls(bridge)).toHaveLength(1);
  });

  it('shows a failed turn as an error and sends the next turn normally', async () => {
    let fail = true;
    installFakeBridge().on('project_interview', () => {
      if (fail) {
        fail = false;
        return Promise.reject('not signed in');
      }
      return question('Next?', null, ['t']);
    });
    render(<IntakeConversation onCreate={vi.fn()} busy={false} error={null} />);
    say('One');
    expect((await screen.findByText('not signed in')).className).toContain('error');
    say('Two');
    await screen.findByText('Next?');
  });
});

describe('company resolution', () => {
  it('runs the first resolution with the plan, adds no activity entry for an empty trace, and offers add-as-typed', async () => {
    const bridge = installFakeBridge()
      .on('project_interview', COMPANY_PLAN)
      .on('resolve_entity', { status: 'gave_up', trace: [], reason: 'No match in any register' });
    const onCreate = vi.fn(async () => true);
    render(<IntakeConversation onCreate={onCreate} busy={false} error={null} />);
    say('Northwind');
    await screen.findByText('No match in any register');
    expect(screen.getByText('Let me make sure I have the right Northwind.')).toBeTruthy();
    expect(document.querySelector('[data-slot=activity-trail]')).toBeNull();
    expect(bridge.calls.find((c) => c.cmd === 'resolve_entity')?.args).toEqual({
      input: 'Northwind', domain: 'northwind.example', answer: null, selectedUuid: null, state: null,
    });
    fireEvent.click(screen.getByRole('button', { name: 'Add “Northwind” as typed' }));
    expect(onCreate).toHaveBeenCalledWith(
      expect.objectContaining({ name: 'Northwind', entity: { name: 'Northwind', submittedName: 'Northwind', source: 'manual' } }),
    );
  });

  it('shows live activity while the resolution runs and clears it after', async () => {
    const pending = deferred();
    const bridge = installFakeBridge().on('project_interview', COMPANY_PLAN).on('resolve_entity', () => pending.promise);
    render(<IntakeConversation onCreate={vi.fn()} busy={false} error={null} />);
    say('Northwind');
    await screen.findByRole('status', { name: 'Working' });
    await waitFor(() => expect(bridge.listenerCount('entity:resolve-activity')).toBe(1));
    act(() => bridge.emit('entity:resolve-activity', { detail: 'Registers', summary: 'Searching' }));
    await screen.findByText('Registers — Searching');
    expect(screen.getByRole('textbox', { name: 'Message' })).toHaveProperty('disabled', true);
    await act(async () => pending.resolve({ status: 'question', trace: [], state: 's1', question: { ask: 'Which site?' } }));
    await screen.findByText('Which site?');
    expect(screen.queryByText('Registers — Searching')).toBeNull();
  });

  it('a second press of Start Project in the same moment creates once', async () => {
    installFakeBridge()
      .on('project_interview', COMPANY_PLAN)
      .on('resolve_entity', { status: 'resolved', trace: [], state: 's', candidate: { fields: { displayName: { value: 'Northwind AB', source: 'registry' } }, registryBacked: true } });
    const created = deferred<boolean>();
    const onCreate = vi.fn(() => created.promise);
    render(<IntakeConversation onCreate={onCreate} busy={false} error={null} />);
    say('Northwind');
    const start = await screen.findByRole('button', { name: 'Start Project' });
    fireEvent.click(start);
    fireEvent.click(start);
    expect(onCreate).toHaveBeenCalledTimes(1);
    await act(async () => created.resolve(false));
    fireEvent.click(start); // usable again once the create has ended
    expect(onCreate).toHaveBeenCalledTimes(2);
  });

  it('typing in the company phase before any state starts a new first resolution with the new root input', async () => {
    const bridge = installFakeBridge()
      .on('project_interview', COMPANY_PLAN)
      .on('resolve_entity', { status: 'failed', trace: [], reason: 'Not found' });
    render(<IntakeConversation onCreate={vi.fn()} busy={false} error={null} />);
    say('Northwind');
    await screen.findByText('Not found');
    say('northwind.se');
    await waitFor(() => expect(bridge.calls.filter((c) => c.cmd === 'resolve_entity')).toHaveLength(2));
    expect(bridge.calls.filter((c) => c.cmd === 'resolve_entity')[1].args).toMatchObject({ input: 'northwind.se', answer: null });
    expect(await screen.findAllByRole('button', { name: 'Add “northwind.se” as typed' })).toHaveLength(2);
  });
});

describe('starting over by keyboard', () => {
  const TOPIC_PLAN = {
    ...COMPANY_PLAN,
    subjectKind: 'topic',
    subjectName: 'Battery recycling',
    subjectDomain: null,
    projectTitle: 'Battery recycling in Europe',
  };

  it('keeps the focus on "Start over" when kept going, and puts it in the composer once started over', async () => {
    const user = userEvent.setup();
    installFakeBridge().on('project_interview', TOPIC_PLAN);
    render(<IntakeConversation onCreate={vi.fn()} busy={false} error={null} />);
    say('European battery recycling');
    const startOver = await screen.findByRole('button', { name: 'Start over' });
    const composer = screen.getByRole('textbox', { name: 'Message' });
    await waitFor(() => expect(document.activeElement).toBe(composer)); // the answered turn hands it back

    startOver.focus();
    await user.keyboard('{Enter}');
    await screen.findByRole('alertdialog', { name: 'Start over?' });
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Keep going' })));
    await user.keyboard('{Escape}');
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(startOver));

    await user.keyboard('{Enter}');
    await screen.findByRole('alertdialog', { name: 'Start over?' });
    await user.tab();
    await waitFor(() => expect(document.activeElement).toBe(within(screen.getByRole('alertdialog')).getByRole('button', { name: 'Start over' })));
    await user.keyboard('{Enter}');
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(composer));
  });
});
