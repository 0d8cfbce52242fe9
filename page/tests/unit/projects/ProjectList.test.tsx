import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import type { Project } from '../../../src/lib/types';
import { ProjectList } from '../../../src/projects/ProjectList';

const PROJECTS: Project[] = [
  { uuid: 'p1', name: 'Northwind Logistics' },
  { uuid: 'p2', name: 'Helio Grid Storage' },
];

describe('ProjectList by keyboard', () => {
  it('leaves the focus on the list once a removed row is gone, and on the button while it stays', async () => {
    const user = userEvent.setup();
    const onRemove = vi.fn();
    const props = { loadError: null, actionError: null, busy: false, onOpenProject: vi.fn(), onOpenIntake: vi.fn(), onRemove };
    const { rerender } = render(<ProjectList projects={PROJECTS} {...props} />);
    const remove = screen.getByRole('button', { name: 'Remove Northwind Logistics' });
    remove.focus();
    await user.keyboard('{Enter}');
    expect(onRemove).toHaveBeenCalledWith(PROJECTS[0]);

    rerender(<ProjectList projects={PROJECTS} {...props} actionError="request failed: offline" />);
    expect(document.activeElement).toBe(remove); // a refused removal keeps the row and the focus

    await user.keyboard('{Enter}');
    rerender(<ProjectList projects={PROJECTS.slice(1)} {...props} />);
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('list')));
  });
});
