import { afterEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { NotableRegion } from '../../../src/lib/noteCapture/NotableRegion';
import { NoteCapture } from '../../../src/lib/noteCapture/NoteCapture';
import { placeSelection } from '../../../src/lib/noteCapture/selectionOrigin';
import { deferred, installFakeBridge } from '../../support/fakeBridge';

// Dialogs render slowly in jsdom on a busy machine; the checks themselves wait on nothing timed.
const SLOW_DIALOGS = { timeout: 20_000 };

function page() {
  return render(
    <NoteCapture>
      <NotableRegion source="chat" label="Northwind Logistics" projectUuid="p1">
        <p>Revenue grew 11% year on year.</p>
      </NotableRegion>
      <NotableRegion source="document">
        <p>Unlabelled summary text.</p>
      </NotableRegion>
      <p>Your own message.</p>
    </NoteCapture>,
  );
}

function select(from: Node, to: Node = from) {
  const range = document.createRange();
  range.setStart(from, 0);
  range.setEnd(to, to.textContent!.length);
  const selection = document.getSelection()!;
  selection.removeAllRanges();
  selection.addRange(range);
  return selection;
}

const chooseNewNote = (region: HTMLElement) => {
  fireEvent.contextMenu(region);
  fireEvent.click(screen.getByRole('menuitem', { name: 'New Note' }));
  return screen.getByRole('dialog');
};

afterEach(() => {
  document.getSelection()?.removeAllRanges();
  vi.restoreAllMocks();
});

// jsdom lays nothing out: ranges get a rectangle of the test's choosing (none by default).
let rectangle = { left: 0, top: 0, width: 0, height: 0 };
Range.prototype.getBoundingClientRect = () => rectangle as DOMRect;

describe('placeSelection', () => {
  const rect = (width: number, height: number) => {
    rectangle = { left: 100, top: 40, width, height };
  };
  const text = (words: string) => screen.getByText(words).firstChild!;

  it('places a selection that begins in a region by where it began', () => {
    page();
    rect(80, 18);
    expect(placeSelection(select(text('Revenue grew 11% year on year.'), text('Your own message.')))).toEqual({
      x: 140,
      y: 40,
      origin: {
        projectUuid: 'p1',
        source: 'chat',
        sourceLabel: 'Northwind Logistics',
        selectedText: expect.stringMatching(/^Revenue grew 11% year on year\..*Your own message\.$/s),
      },
    });
    expect(placeSelection(select(text('Unlabelled summary text.')))?.origin).toEqual({
      projectUuid: '',
      source: 'document',
      sourceLabel: null,
      selectedText: 'Unlabelled summary text.',
    });
  });

  it.each([
    ['begins outside every region', () => select(text('Your own message.')), 80],
    ['has no size', () => select(text('Revenue grew 11% year on year.')), 0],
  ])('places nothing for a selection that %s', (_, make, size) => {
    page();
    rect(size, size);
    expect(placeSelection(make())).toBeNull();
  });

  it('places nothing for white space alone or no selection', () => {
    const { container } = render(<NotableRegion source="chat"><p>{'   '}</p></NotableRegion>);
    rect(20, 20);
    expect(placeSelection(select(container.querySelector('p')!.firstChild!))).toBeNull();
    expect(placeSelection(null)).toBeNull();
  });
});

describe('NotableRegion menu and NewNoteDialog', SLOW_DIALOGS, () => {
  it('writes only the attributes it was given', () => {
    page();
    const [labelled, bare] = Array.from(document.querySelectorAll('[data-note-source]'));
    expect([labelled.getAttribute('data-note-label'), labelled.getAttribute('data-note-project')]).toEqual(['Northwind Logistics', 'p1']);
    expect(bare.hasAttribute('data-note-label') || bare.hasAttribute('data-note-project')).toBe(false);
  });

  it('"New Note" with nothing selected opens an empty dialog and sends selectedText and sourceLabel null', async () => {
    const bridge = installFakeBridge().on('note_create', { note: {} });
    page();
    const dialog = chooseNewNote(screen.getByText('Unlabelled summary text.'));
    expect(within(dialog).getByText('From Document. Edit it however you like before saving.')).toBeTruthy();
    const text = within(dialog).getByPlaceholderText('Write your note…') as HTMLTextAreaElement;
    expect(text.value).toBe('');
    expect(within(dialog).getByRole('button', { name: 'Save Note' })).toHaveProperty('disabled', true);
    fireEvent.change(text, { target: { value: '\n  Check the margin bridge.  ' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save Note' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(bridge.calls).toEqual([
      {
        cmd: 'note_create',
        args: { projectUuid: '', body: 'Check the margin bridge.', source: 'document', sourceLabel: null, selectedText: null },
      },
    ]);
  });

  it('takes the selection, which need not lie in the region; a failed save keeps the dialog, the text and the error', async () => {
    const save = deferred();
    const bridge = installFakeBridge().on('note_create', () => save.promise);
    page();
    select(screen.getByText('Your own message.').firstChild!);
    const dialog = chooseNewNote(screen.getByText('Revenue grew 11% year on year.'));
    expect(within(dialog).getByText('From Chat — Northwind Logistics. Edit it however you like before saving.')).toBeTruthy();
    const text = within(dialog).getByRole('textbox') as HTMLTextAreaElement;
    expect(text.value).toBe('Your own message.');
    fireEvent.change(text, { target: { value: 'Own words' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save Note' }));
    expect(within(dialog).getByRole('button', { name: 'Cancel' })).toHaveProperty('disabled', true);
    fireEvent.keyDown(dialog, { key: 'Escape' });
    expect(screen.getByRole('dialog')).toBe(dialog);
    save.reject('/v1/notes/create returned 400 Bad Request: {"error":{"code":"BAD_REQUEST"}}');
    expect(await within(dialog).findByText(/returned 400 Bad Request/)).toBeTruthy();
    expect(text.value).toBe('Own words');
    expect(bridge.calls[0].args).toMatchObject({ body: 'Own words', selectedText: 'Your own message.', sourceLabel: 'Northwind Logistics', projectUuid: 'p1' });

    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    // A new origin starts afresh: the old text and error are gone.
    select(screen.getByText('Your own message.').firstChild!);
    const again = chooseNewNote(screen.getByText('Revenue grew 11% year on year.'));
    expect((within(again).getByRole('textbox') as HTMLTextAreaElement).value).toBe('Your own message.');
    expect(within(again).queryByText(/returned 400/)).toBeNull();
  });

  it.each([['Shift+F10', '{Shift>}{F10}{/Shift}'], ['the menu key', '{ContextMenu}']])(
    'opens the menu on %s by itself, and gives the focus back to the region after saving',
    async (_, keys) => {
      installFakeBridge().on('note_create', { note: {} });
      const user = userEvent.setup();
      page();
      await user.tab();
      const region = screen.getByText('Revenue grew 11% year on year.').closest<HTMLElement>('[data-note-source]')!;
      expect(document.activeElement).toBe(region);
      await user.keyboard(keys);
      await user.keyboard('{ArrowDown}');
      expect(document.activeElement).toBe(screen.getByRole('menuitem', { name: 'New Note' }));
      await user.keyboard('{Enter}');
      const dialog = await screen.findByRole('dialog');
      await user.keyboard('Ask about the hub.');
      expect((within(dialog).getByPlaceholderText('Write your note…') as HTMLTextAreaElement).value).toBe('Ask about the hub.');
      await user.click(within(dialog).getByRole('button', { name: 'Save Note' }));
      await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
      await waitFor(() => expect(document.activeElement).toBe(region));
    },
  );

  it('does nothing outside a NoteCapture', () => {
    render(<NotableRegion source="report" label="Q3"><p>Report text.</p></NotableRegion>);
    fireEvent.contextMenu(screen.getByText('Report text.'));
    fireEvent.click(screen.getByRole('menuitem', { name: 'New Note' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
