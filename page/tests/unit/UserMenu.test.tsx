import { describe, expect, it, vi } from 'vitest';
import userEvent from '@testing-library/user-event';
import { render, screen } from '@testing-library/react';
import { UserMenu } from '../../src/shell/UserMenu';

function renderMenu() {
  const onBilling = vi.fn();
  render(
    <UserMenu
      profile={{ name: 'Ada Lovelace', email: 'ada@example.com' } as never}
      balance={12}
      onSettings={vi.fn()}
      onBilling={onBilling}
      onHelp={vi.fn()}
      onSignOut={vi.fn()}
    />,
  );
  return { onBilling };
}

describe('user menu by keyboard', () => {
  it('takes the focus when opened, moves it with the arrows and chooses with Enter', async () => {
    const user = userEvent.setup();
    const { onBilling } = renderMenu();
    await user.tab();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: /Ada Lovelace/ }));
    await user.keyboard('{Enter}');
    expect(document.activeElement).toBe(screen.getByRole('menuitem', { name: 'Settings' }));
    await user.keyboard('{ArrowUp}');
    expect(document.activeElement).toBe(screen.getByRole('menuitem', { name: 'Sign out' }));
    await user.keyboard('{ArrowDown}{ArrowDown}');
    expect(document.activeElement).toBe(screen.getByRole('menuitem', { name: /Billing/ }));
    await user.keyboard('{Enter}');
    expect(onBilling).toHaveBeenCalledOnce();
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('gives the focus back to its button when closed with Escape', async () => {
    const user = userEvent.setup();
    renderMenu();
    await user.tab();
    await user.keyboard('{Enter}');
    await user.keyboard('{End}');
    expect(document.activeElement).toBe(screen.getByRole('menuitem', { name: 'Sign out' }));
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: /Ada Lovelace/ }));
  });
});
