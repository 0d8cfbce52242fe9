import { screen, waitFor } from '@testing-library/react';

// A button that a view draws before its data arrives is disabled until then, and a click on it does
// nothing; a slow machine finds it in that state. Wait until it can be pressed.
export function findEnabledButton(name: string | RegExp): Promise<HTMLButtonElement> {
  return waitFor(() => {
    const button = screen.getByRole('button', { name }) as HTMLButtonElement;
    if (button.disabled) throw new Error(`the button ${String(name)} is still disabled`);
    return button;
  });
}
