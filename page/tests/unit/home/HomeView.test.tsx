import { describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { HomeView, type HomeViewProps } from '../../../src/home/HomeView';
import { noteLabel, noteTime } from '../../../src/home/noteLabel';
import { deferred, installFakeBridge } from '../../support/fakeBridge';

// Dialogs render slowly in jsdom on a busy machine; the checks themselves wait on nothing timed.
const SLOW_DIALOGS = { timeout: 20_000 };

const PROJECTS = [
  { uuid: 'p1', name: 'Northwind Logistics', primaryEntity: { description: 'Nordic freight', listing: { ticker: 'NWL' } } },
  { uuid: 'p2', name: 'Helio Grid Storage' },
  { uuid: 'p3', name: 'Battery recycling market' },
];
const NOTES = [
  { cuid: 'n1', body: 'Ask IR about the hub.', source: 'chat', sourceLabel: 'Northwind Logistics', selectedText: 'cold-chain hub', projectUuid: 'p1', projectName: 'Northwind Logistics', createdAt: '2026-12-12T10:03:00Z' },
  { cuid: 'n2', body: 'Clean comparable.', source: 'report', sourceLabel: null, selectedText: null, projectUuid: 'p9', projectName: '', createdAt: 'garbage' },
];

function renderHome(props: Partial<HomeViewProps> = {}) {
  const actions = { onTogglePin: vi.fn(), onOpenIntake: vi.fn(), onOpenProject: vi.fn() };
  render(<HomeView profile={{ name: 'Ada' }} projects={PROJECTS} pinnedUuids={new Set(['p3', 'p1'])} {...actions} {...props} />);
  return actions;
}

describe('noteLabel', () => {
  it.each([
    ['its source label first', { sourceLabel: 'Q3 deck', projectName: 'Acme', source: 'document' }, 'Q3 deck'],
    ['then the project name', { sourceLabel: '', projectName: 'Acme', source: 'chat' }, 'Acme'],
    ['then the chat source', { sourceLabel: null, projectName: null, source: 'chat' }, 'Chat'],
    ['then the report source', { source: 'report' }, 'Research'],
    ['then the document source', { source: 'document' }, 'Document'],
    ['a plain word for an unknown source', { source: 'email' }, 'Note'],
  ])('%s', (_, note, label) => {
    expect(noteLabel(note as never)).toBe(label);
  });
});

describe('noteTime', () => {
  const clock = { locale: 'en-US', timeZone: 'UTC', now: new Date('2026-12-17T15:00:00Z') };
  it.each([
    ['only the time for a note made earlier today', '2026-12-17T09:05:00Z', '9:05 AM'],
    ['the short month, the day and the time for an earlier day', '2026-12-16T23:10:00Z', 'Dec 16 at 11:10 PM'],
    ['nothing for a time that does not parse', 'garbage', ''],
    ['nothing for a missing time', undefined, ''],
  ])('%s', (_, createdAt, expected) => {
    expect(noteTime(createdAt, clock).replace(/\s/g, ' ')).toBe(expected);
  });
});

describe('HomeView', SLOW_DIALOGS, () => {
  it('shows only "Loading…" while the projects load, and reads no notes', () => {
    const bridge = installFakeBridge();
    renderHome({ projects: null });
    expect(screen.getByText('Loading…')).toBeTruthy();
    expect(screen.queryByText('Notes')).toBeNull();
    expect(bridge.calls).toEqual([]);
  });

  it.each([
    [{ name: 'Ada Lovelace' }, 'Welcome, Ada Lovelace'],
    [{ name: '' }, 'Welcome'],
    [null, 'Welcome'],
  ])('welcomes a user without projects (%o) and reads no notes', (profile, title) => {
    const bridge = installFakeBridge();
    const actions = renderHome({ projects: [], profile });
    expect(screen.getByText(title)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Start First Project' }));
    expect(actions.onOpenIntake).toHaveBeenCalledOnce();
    expect(bridge.calls).toEqual([]);
  });

  it('shows pinned projects in list order; unpinning does not open the project', async () => {
    installFakeBridge().on('notes_list', { notes: [] });
    const actions = renderHome();
    const cards = screen.getAllByRole('button', { name: /^Unpin / }).map((b) => b.getAttribute('aria-label'));
    expect(cards).toEqual(['Unpin Northwind Logistics', 'Unpin Battery recycling market']);
    expect(screen.getByText('NWL')).toBeTruthy();
    expect(screen.getByText('Nordic freight')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Unpin Northwind Logistics' }));
    expect(actions.onTogglePin).toHaveBeenCalledWith('p1');
    expect(actions.onOpenProject).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText('Battery recycling market'));
    expect(actions.onOpenProject).toHaveBeenCalledWith('p3');
    await screen.findByText(/Highlight anything in chat/);
  });

  it('hints at pinning when no pinned uuid matches a listed project', async () => {
    installFakeBridge().on('notes_list', { notes: [] });
    renderHome({ pinnedUuids: new Set(['gone']) });
    expect(screen.getByText('Pinned projects keep the work you care about most front and center.')).toBeTruthy();
    await screen.findByText(/Highlight anything in chat/);
  });

  it('keeps "Loading…" with the failure under it when the notes cannot be read', async () => {
    installFakeBridge().on('notes_list', () => Promise.reject('request failed: connection refused'));
    renderHome();
    await screen.findByText('request failed: connection refused');
    expect(screen.getByText('Loading…')).toBeTruthy();
  });
});

describe('NotesSection', SLOW_DIALOGS, () => {
  it('shows a note, edits it with trimmed text and replaces it in the list', async () => {
    const bridge = installFakeBridge()
      .on('notes_list', { notes: NOTES })
      .on('note_update', (args: Record<string, unknown>) => ({ note: { ...NOTES[0], cuid: args.cuid, body: args.body } }));
    const actions = renderHome();
    fireEvent.click(await screen.findByText('Ask IR about the hub.'));
    const view = await screen.findByRole('dialog'); // the dialogs' chunk may still be on its way
    expect(within(view).getByText('“cold-chain hub”')).toBeTruthy();
    fireEvent.click(within(view).getByRole('button', { name: 'Edit' }));

    const edit = screen.getByRole('dialog');
    expect(within(edit).getByText('Edit Note')).toBeTruthy();
    const text = within(edit).getByRole('textbox');
    expect((text as HTMLTextAreaElement).value).toBe('Ask IR about the hub.');
    fireEvent.change(text, { target: { value: '  \n ' } });
    expect(within(edit).getByRole('button', { name: 'Save' })).toHaveProperty('disabled', true);
    fireEvent.change(text, { target: { value: '\n  Ask IR about utilisation.  \n' } });
    fireEvent.click(within(edit).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(bridge.calls.find((c) => c.cmd === 'note_update')?.args).toEqual({ cuid: 'n1', body: 'Ask IR about utilisation.' });
    expect(screen.getByText('Ask IR about utilisation.')).toBeTruthy();
    expect(actions.onOpenProject).not.toHaveBeenCalled();
  });

  it('opens the project of a note without a project name', async () => {
    installFakeBridge().on('notes_list', { notes: NOTES });
    const actions = renderHome();
    fireEvent.click(await screen.findByText('Clean comparable.'));
    const view = await screen.findByRole('dialog');
    expect(within(view).getByText('Research')).toBeTruthy();
    fireEvent.click(within(view).getByRole('button', { name: 'Open' }));
    expect(actions.onOpenProject).toHaveBeenCalledWith('p9');
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it('deletes after confirmation without reading the list again; a failure keeps the confirmation', async () => {
    const removal = deferred();
    const bridge = installFakeBridge()
      .on('notes_list', { notes: NOTES })
      .on('note_remove', () => removal.promise);
    renderHome();
    await screen.findByText('Clean comparable.');
    fireEvent.click(screen.getAllByRole('button', { name: 'Delete note' })[0]);
    const confirm = await screen.findByRole('alertdialog');
    expect(screen.queryByRole('dialog')).toBeNull(); // the row's own press did not open the view
    fireEvent.click(within(confirm).getByRole('button', { name: 'Delete' }));
    expect(within(confirm).getByRole('button', { name: 'Deleting…' })).toHaveProperty('disabled', true);
    fireEvent.keyDown(confirm, { key: 'Escape' });
    expect(screen.getByRole('alertdialog')).toBe(confirm);
    removal.reject('/v1/notes/remove returned 404 Not Found: {"error":{"code":"NOT_FOUND"}}');
    expect(await within(confirm).findByText(/returned 404 Not Found/)).toBeTruthy();
    expect(screen.getByText('Ask IR about the hub.')).toBeTruthy();

    bridge.on('note_remove', null);
    fireEvent.click(within(confirm).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    expect(screen.queryByText('Ask IR about the hub.')).toBeNull();
    expect(screen.queryByText(/returned 404/)).toBeNull();
    expect(bridge.calls.filter((c) => c.cmd === 'notes_list')).toHaveLength(1);
  });

  it('says why a note could not be opened when the dialogs do not load, and opens it at the next press', async () => {
    vi.resetModules(); // a notes module whose dialogs were never asked for
    let failing = true;
    vi.doMock('../../../src/home/noteDialogs', async (original) => {
      if (failing) throw new Error('chunk missing');
      return original();
    });
    try {
      const { HomeView: FreshHome } = await import('../../../src/home/HomeView');
      installFakeBridge().on('notes_list', { notes: NOTES });
      render(<FreshHome projects={PROJECTS} pinnedUuids={new Set()} onOpenProject={vi.fn()} />);
      fireEvent.click(await screen.findByText('Clean comparable.'));
      expect((await screen.findByRole('alert')).textContent).toMatch(/^The note could not be opened: \S/);

      failing = false;
      fireEvent.click(screen.getByText('Clean comparable.'));
      expect(within(await screen.findByRole('dialog')).getByText('Research')).toBeTruthy();
      expect(screen.queryByRole('alert')).toBeNull();
    } finally {
      vi.doUnmock('../../../src/home/noteDialogs');
    }
  });

  it('renders note text as text', async () => {
    installFakeBridge().on('notes_list', {
      notes: [{ ...NOTES[0], body: '<img src=x onerror="window.hit=1">', sourceLabel: '<b>bold</b>' }],
    });
    renderHome();
    expect(await screen.findByText('<img src=x onerror="window.hit=1">')).toBeTruthy();
    expect(screen.getByText('<b>bold</b>')).toBeTruthy();
    expect(document.querySelector('img, b')).toBeNull();
  });
});
