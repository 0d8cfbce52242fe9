import { describe, expect, it, vi } from 'vitest';
import { useState } from 'react';
import userEvent from '@testing-library/user-event';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { Button } from '../../src/lib/ui/button';
import { Badge } from '../../src/lib/ui/badge';
import { Dialog, DialogContent, DialogFooter, DialogTitle } from '../../src/lib/ui/dialog';
import { AlertDialog, AlertDialogContent, AlertDialogFooter, AlertDialogTitle } from '../../src/lib/ui/alert-dialog';
import { ConfirmDialog } from '../../src/lib/ui/confirm-dialog';
import { ErrorLine } from '../../src/lib/ui/error-line';
import { Item } from '../../src/lib/ui/item';
import { SavedTo } from '../../src/lib/ui/saved-to';
import { Alert } from '../../src/lib/ui/alert';
import { TabsList, Tabs } from '../../src/lib/ui/tabs';
import { Collapsible, CollapsibleContent, CollapsibleTrigger } from '../../src/lib/ui/collapsible';

describe('UI kit', () => {
  it('marks parts with data-slot, data-variant and data-size, caller classes last', () => {
    render(
      <>
        <Button variant="outline" size="sm" className="px-8">
          Go
        </Button>
        <Badge variant="outline">b</Badge>
        <Item size="sm">i</Item>
        <Alert variant="warning">a</Alert>
        <Tabs>
          <TabsList variant="line" />
        </Tabs>
      </>,
    );
    const button = screen.getByRole('button', { name: 'Go' });
    expect(button.dataset).toMatchObject({ slot: 'button', variant: 'outline', size: 'sm' });
    expect(button.className).toContain('px-8');
    expect(button.className).not.toMatch(/\bpx-3\b/);
    expect(screen.getByText('b').dataset).toMatchObject({ slot: 'badge', variant: 'outline' });
    expect(screen.getByText('i').dataset).toMatchObject({ slot: 'item', variant: 'default', size: 'sm' });
    expect(screen.getByRole('alert').dataset).toMatchObject({ slot: 'alert', variant: 'warning' });
    expect(screen.getByRole('tablist').dataset).toMatchObject({ slot: 'tabs-list', variant: 'line' });
  });

  it('Button asChild renders its child link with the button look and no button element', () => {
    render(
      <Button asChild variant="link">
        <a href="https://example.test/">Docs</a>
      </Button>,
    );
    const link = screen.getByRole('link', { name: 'Docs' });
    expect(link.dataset.slot).toBe('button');
    expect(link.className).toContain('underline-offset-4');
    expect(screen.queryByRole('button')).toBeNull();
  });

  it('DialogContent draws its close control unless told not to; the footer can add one', () => {
    const onOpenChange = vi.fn();
    const { unmount } = render(
      <Dialog open onOpenChange={onOpenChange}>
        <DialogContent aria-describedby={undefined}>
          <DialogTitle>T</DialogTitle>
        </DialogContent>
      </Dialog>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(onOpenChange).toHaveBeenCalledWith(false);
    unmount();

    render(
      <Dialog open>
        <DialogContent showCloseButton={false} aria-describedby={undefined}>
          <DialogTitle>T</DialogTitle>
          <DialogFooter showCloseButton />
        </DialogContent>
      </Dialog>,
    );
    const close = screen.getByRole('button', { name: 'Close' });
    expect(close.dataset).toMatchObject({ slot: 'button', variant: 'outline' });
    expect(document.querySelector('[data-slot=dialog-close]')).toBeNull();
  });

  it.each([null, undefined, false, ''])('ErrorLine draws nothing for %o', (nothing) => {
    const { container } = render(<ErrorLine>{nothing}</ErrorLine>);
    expect(container.innerHTML).toBe('');
  });

  it('DialogContent opened by its open prop gives the focus back to the control that opened it', async () => {
    function Opener({ removeOpener = false }: { removeOpener?: boolean }) {
      const [open, setOpen] = useState(false);
      const [done, setDone] = useState(false);
      return (
        <>
          <Button onClick={() => setOpen(true)}>Before</Button>
          {!(removeOpener && done) && <Button onClick={() => setOpen(true)}>Add agents</Button>}
          <Dialog open={open} onOpenChange={setOpen}>
            <DialogContent>
              <DialogTitle>Order</DialogTitle>
              <Button
                onClick={() => {
                  setDone(true);
                  setOpen(false);
                }}
              >
                Pay
              </Button>
            </DialogContent>
          </Dialog>
        </>
      );
    }
    const user = userEvent.setup();
    const { unmount } = render(<Opener />);
    await user.tab();
    await user.tab();
    await user.keyboard('{Enter}');
    await user.click(await screen.findByRole('button', { name: 'Pay' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Add agents' }));
    // Escape too; and an opener that went away leaves the focus to the primitive.
    await user.keyboard('{Enter}');
    await screen.findByRole('dialog');
    await user.keyboard('{Escape}');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Add agents' }));
    unmount();
    render(<Opener removeOpener />);
    await user.tab();
    await user.tab();
    await user.keyboard('{Enter}');
    await user.click(await screen.findByRole('button', { name: 'Pay' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Add agents' })).toBeNull();
  });

  it('DialogContent that follows another as it closes gives the focus back to the first one\'s opener', async () => {
    function Chain() {
      const [step, setStep] = useState<'none' | 'catalogue' | 'run'>('none');
      return (
        <>
          <Button onClick={() => setStep('catalogue')}>Add</Button>
          <Dialog open={step === 'catalogue'} onOpenChange={() => setStep('none')}>
            <DialogContent>
              <DialogTitle>Catalogue</DialogTitle>
              <Button onClick={() => setStep('run')}>Continue</Button>
            </DialogContent>
          </Dialog>
          <Dialog open={step === 'run'} onOpenChange={() => setStep('none')}>
            <DialogContent>
              <DialogTitle>Run</DialogTitle>
              <Button onClick={() => setStep('none')}>Run</Button>
            </DialogContent>
          </Dialog>
        </>
      );
    }
    const user = userEvent.setup();
    render(<Chain />);
    await user.tab();
    await user.keyboard('{Enter}');
    await user.click(await screen.findByRole('button', { name: 'Continue' }));
    await user.click(await screen.findByRole('button', { name: 'Run' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Add' })));
  });

  it('ErrorLine announces its text, caller classes last', () => {
    render(<ErrorLine className="text-xs">request failed: offline</ErrorLine>);
    const line = screen.getByRole('alert');
    expect(line.textContent).toBe('request failed: offline');
    expect(line.dataset.slot).toBe('error-line');
    expect(line.className).toContain('text-destructive');
    expect(line.className).toContain('text-xs');
    expect(line.className).not.toMatch(/\btext-sm\b/);
  });

  it.each([
    ['/home/ada/Downloads/Profile.docx', 'Saved to Downloads/Profile.docx'],
    ['C:\\Users\\ada\\Profile.pdf', 'Saved to ada/Profile.pdf'],
    ['Profile.md', 'Saved to Profile.md'],
  ])('SavedTo shows %j as %j, the whole path as its tooltip', (path, line) => {
    render(<SavedTo path={path} />);
    expect(screen.getByText(line).getAttribute('title')).toBe(path);
  });

  it('AlertDialogContent carries its size for the narrow layout', () => {
    render(
      <AlertDialog open>
        <AlertDialogContent size="sm" aria-describedby={undefined}>
          <AlertDialogTitle>Remove?</AlertDialogTitle>
          <AlertDialogFooter />
        </AlertDialogContent>
      </AlertDialog>,
    );
    const content = document.querySelector('[data-slot=alert-dialog-content]') as HTMLElement;
    expect(content.dataset.size).toBe('sm');
    expect(content.className).toContain('data-[size=sm]:max-w-xs');
    expect(document.querySelector('[data-slot=alert-dialog-footer]')!.className).toContain('grid-cols-2');
  });

  it.each([
    { mode: 'closes as the action is chosen', busy: undefined, closesOnConfirm: true, dismissable: true },
    { mode: 'waits for the action, then can be dismissed', busy: false, closesOnConfirm: false, dismissable: true },
    { mode: 'cannot be dismissed while the action runs', busy: true, closesOnConfirm: false, dismissable: false },
  ])('ConfirmDialog $mode', ({ busy, closesOnConfirm, dismissable }) => {
    const onCancel = vi.fn();
    const onConfirm = vi.fn();
    render(
      <ConfirmDialog
        open
        title="Remove this?"
        description="It goes for good."
        cancelLabel="Keep"
        confirmLabel="Remove"
        busy={busy}
        busyLabel="Removing…"
        error={busy === undefined ? null : 'The removal failed'}
        onCancel={onCancel}
        onConfirm={onConfirm}
      />,
    );
    const action = screen.getByRole('button', { name: busy ? 'Removing…' : 'Remove' }) as HTMLButtonElement;
    expect(action.disabled).toBe(Boolean(busy));
    if (!busy) fireEvent.click(action);
    expect(onConfirm).toHaveBeenCalledTimes(busy ? 0 : 1);
    expect(onCancel).toHaveBeenCalledTimes(closesOnConfirm ? 1 : 0);
    expect(screen.queryByRole('alert')?.textContent ?? null).toBe(busy === undefined ? null : 'The removal failed');
    onCancel.mockClear();
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    expect(onCancel).toHaveBeenCalledTimes(dismissable ? 1 : 0);
  });
});

describe('Collapsible', () => {
  function Group({ defaultOpen = true, onOpenChange }: { defaultOpen?: boolean; onOpenChange?: (open: boolean) => void }) {
    const [open, setOpen] = useState(defaultOpen);
    return (
      <Collapsible
        open={open}
        onOpenChange={(next) => {
          setOpen(next);
          onOpenChange?.(next);
        }}
      >
        <CollapsibleTrigger>Desks</CollapsibleTrigger>
        <CollapsibleContent className="slides">
          <button type="button">Technology</button>
        </CollapsibleContent>
      </Collapsible>
    );
  }
  const region = () => document.querySelector<HTMLElement>('[data-slot=collapsible-content]')!;

  it('shows its region with no slide at first, and toggles it from the trigger', () => {
    const onOpenChange = vi.fn();
    render(<Group onOpenChange={onOpenChange} />);
    const trigger = screen.getByRole('button', { name: 'Desks', expanded: true });
    expect(trigger.getAttribute('aria-controls')).toBe(region().id);
    expect(region().style.animationName).toBe('none'); // the first showing does not slide
    expect(screen.getByRole('button', { name: 'Technology' })).toBeTruthy();

    fireEvent.click(trigger); // no close animation in this page: hidden at once
    expect(onOpenChange).toHaveBeenLastCalledWith(false);
    expect(trigger.getAttribute('aria-expanded')).toBe('false');
    expect(region().hidden).toBe(true);
    expect(screen.queryByRole('button', { name: 'Technology' })).toBeNull();

    fireEvent.click(trigger);
    expect(region().hidden).toBe(false);
    expect(region().style.animationName).toBe(''); // a toggle slides
    expect(screen.getByRole('button', { name: 'Technology' })).toBeTruthy();
  });

  it('stays shown until its close animation has run, with the height it slides from', () => {
    const sheet = document.createElement('style');
    sheet.textContent = '.slides[data-state=closed] { animation-name: collapsible-up; }';
    document.head.append(sheet);
    try {
      render(<Group />);
      vi.spyOn(region(), 'getBoundingClientRect').mockReturnValue({ height: 84 } as DOMRect);
      fireEvent.click(screen.getByRole('button', { name: 'Desks' }));
      expect(region().getAttribute('data-state')).toBe('closed');
      expect(region().hidden).toBe(false);
      expect(region().style.getPropertyValue('--collapsible-content-height')).toBe('84px');
      fireEvent.animationEnd(screen.getByRole('button', { name: 'Technology' })); // a child's own: not the region's
      expect(region().hidden).toBe(false);
      fireEvent.animationEnd(region());
      expect(region().hidden).toBe(true);
    } finally {
      sheet.remove();
    }
  });
});
