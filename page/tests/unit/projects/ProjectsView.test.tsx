import { describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MonitorsPopover } from '../../../src/projects/MonitorsPopover';
import { ProjectsView, type ProjectsViewProps } from '../../../src/projects/ProjectsView';
import { RemoveProjectDialog } from '../../../src/projects/RemoveProjectDialog';
import { deferred, installFakeBridge } from '../../support/fakeBridge';

const PROJECTS = [
  { uuid: 'p1', name: 'Northwind', createdAt: '2026-11-02T09:14:00Z' },
  { uuid: 'p2', name: 'Helio', createdAt: '2026-12-01T15:40:00Z' },
];

function view(overrides: Partial<ProjectsViewProps> = {}) {
  const props: ProjectsViewProps = {
    selectedUuid: null,
    intakeOpen: false,
    onChanged: vi.fn(),
    onOpenProject: vi.fn(),
    onBackToList: vi.fn(),
    onOpenIntake: vi.fn(),
    renderWorkspace: (project) => <p>Workspace of {project.name}</p>,
    ...overrides,
  };
  return { props, ...render(<ProjectsView {...props} />) };
}

describe('ProjectsView', () => {
  it('waits on a project that is not among those listed and never asks for it alone', async () => {
    const bridge = installFakeBridge().on('projects_list', { items: PROJECTS });
    const { rerender, props } = view({ selectedUuid: 'p9' });
    await waitFor(() => expect(bridge.commands()).toEqual(['projects_list']));
    expect(screen.getByText('Loading project…')).toBeTruthy();
    rerender(<ProjectsView {...props} selectedUuid="p2" />);
    expect(screen.getByText('Workspace of Helio')).toBeTruthy();
    expect(bridge.commands()).toEqual(['projects_list']);
  });

  it('names the load failure for a selected project', async () => {
    installFakeBridge().on('projects_list', () => Promise.reject('request failed: offline'));
    view({ selectedUuid: 'p1' });
    await screen.findByText('Couldn’t load this project: request failed: offline');
  });

  it('a create whose answer has no uuid reloads the list and stays on the intake', async () => {
    const bridge = installFakeBridge()
      .on('projects_list', { items: PROJECTS })
      .on('project_interview', { kind: 'plan', subjectKind: 'topic', projectTitle: 'Topic', rationale: 'R',
        recommendations: [{ sku: 'a', name: 'A', prefill: {} }] })
      .on('projects_create', { project: {} });
    const { props } = view({ intakeOpen: true });
    const box = screen.getByRole('textbox', { name: 'Message' });
    fireEvent.change(box, { target: { value: 'Batteries' } });
    fireEvent.keyDown(box, { key: 'Enter' });
    fireEvent.click(await screen.findByRole('button', { name: 'Start this project' }));
    await screen.findByText('Added to your projects');
    expect(bridge.calls.find((c) => c.cmd === 'projects_create')?.args).toEqual({
      name: 'Topic', kind: 'company', subjectKind: 'topic', entity: null,
      products: [{ sku: 'a', name: 'A', why: null, prefill: { focus: 'R' }, quotedCents: null }],
      openingRecommendation: null,
    });
    await waitFor(() => expect(bridge.commands().filter((c) => c === 'projects_list')).toHaveLength(2));
    expect(props.onChanged).toHaveBeenCalledTimes(1);
    expect(props.onOpenProject).not.toHaveBeenCalled();
  });

  it('the error of a failed create leaves with the conversation when it starts over', async () => {
    installFakeBridge()
      .on('projects_list', { items: PROJECTS })
      .on('project_interview', { kind: 'plan', subjectKind: 'topic', projectTitle: 'T', rationale: '', recommendations: [{ sku: 'a', name: 'A' }] })
      .on('projects_create', () => Promise.reject('/v1/projects/create returned 500 Internal Server Error: {}'));
    view({ intakeOpen: true });
    const box = screen.getByRole('textbox', { name: 'Message' });
    fireEvent.change(box, { target: { value: 'x' } });
    fireEvent.keyDown(box, { key: 'Enter' });
    fireEvent.click(await screen.findByRole('button', { name: 'Start this project' }));
    await screen.findByText('/v1/projects/create returned 500 Internal Server Error: {}');
    fireEvent.click(await screen.findByRole('button', { name: 'Start over' }));
    const dialog = await screen.findByRole('alertdialog');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Start over' }));
    await screen.findByText('Let’s set up your research project');
    fireEvent.change(box, { target: { value: 'y' } });
    fireEvent.keyDown(box, { key: 'Enter' });
    await screen.findByRole('button', { name: 'Start this project' });
    expect(screen.queryByText(/returned 500/)).toBeNull();
  });

  it('opens the created project', async () => {
    installFakeBridge()
      .on('projects_list', { items: PROJECTS })
      .on('project_interview', { kind: 'plan', subjectKind: 'topic', projectTitle: 'T', rationale: '', recommendations: [{ sku: 'a', name: 'A' }] })
      .on('projects_create', { project: { uuid: 'p-new' } });
    const { props } = view({ intakeOpen: true });
    const box = screen.getByRole('textbox', { name: 'Message' });
    fireEvent.change(box, { target: { value: 'x' } });
    fireEvent.keyDown(box, { key: 'Enter' });
    fireEvent.click(await screen.findByRole('button', { name: 'Start this project' }));
    await waitFor(() => expect(props.onOpenProject).toHaveBeenCalledWith('p-new'));
  });

  it('removes from the list at once, without asking again; a failure keeps the row', async () => {
    let fail = true;
    const bridge = installFakeBridge()
      .on('projects_list', { items: PROJECTS })
      .on('projects_remove', () => (fail ? Promise.reject('request failed: offline') : null));
    const { props } = view();
    fireEvent.click(await screen.findByRole('button', { name: 'Remove Helio' }));
    await screen.findByText('request failed: offline');
    expect(screen.getAllByRole('listitem')).toHaveLength(2);
    fail = false;
    fireEvent.click(screen.getByRole('button', { name: 'Remove Helio' }));
    await waitFor(() => expect(screen.getAllByRole('listitem')).toHaveLength(1));
    expect(props.onBackToList).toHaveBeenCalledTimes(1);
    expect(props.onChanged).toHaveBeenCalledTimes(1);
    expect(bridge.commands().filter((c) => c === 'projects_list')).toHaveLength(1);
    expect(screen.queryByText('request failed: offline')).toBeNull();
  });
});

describe('RemoveProjectDialog', () => {
  it('keeps the dialog open while removing and with the error after; opening again starts clean', async () => {
    const removal = deferred();
    installFakeBridge().on('projects_remove', () => removal.promise);
    const onOpenChange = vi.fn();
    const onRemoved = vi.fn();
    const project = { uuid: 'p1', name: 'Northwind' };
    const { rerender } = render(<RemoveProjectDialog project={project} open onOpenChange={onOpenChange} onRemoved={onRemoved} />);
    fireEvent.click(screen.getByRole('button', { name: 'Remove project' }));
    expect(screen.getByRole('button', { name: 'Removing…' })).toHaveProperty('disabled', true);
    fireEvent.keyDown(screen.getByRole('alertdialog'), { key: 'Escape' });
    expect(onOpenChange).not.toHaveBeenCalled();
    await act(async () => removal.reject('request failed: offline'));
    await screen.findByText('request failed: offline');
    rerender(<RemoveProjectDialog project={project} open={false} onOpenChange={onOpenChange} onRemoved={onRemoved} />);
    rerender(<RemoveProjectDialog project={{ uuid: 'p2', name: 'Helio' }} open onOpenChange={onOpenChange} onRemoved={onRemoved} />);
    expect(screen.getByText('Remove Helio?')).toBeTruthy();
    expect(screen.queryByText('request failed: offline')).toBeNull();
    expect(onRemoved).not.toHaveBeenCalled();
  });
});

describe('MonitorsPopover', () => {
  it('shows the cached feed with the error when the service is unreachable', async () => {
    window.localStorage.setItem(
      'tavlo.monitors.p1',
      JSON.stringify([{ status: 'active', recentEvents: [{ uuid: 'ev-1', eventDate: '2026-12-01', content: 'Cached news.' }] }]),
    );
    installFakeBridge().on('project_monitors', () => Promise.reject('request failed: offline'));
    render(<MonitorsPopover projectUuid="p1" />);
    const bell = await screen.findByRole('button', { name: 'Monitors — new activity' });
    fireEvent.click(bell);
    await screen.findByText('request failed: offline');
    expect(screen.getByText('Cached news.')).toBeTruthy();
    expect(window.localStorage.getItem('tavlo.monitors.seen.p1')).toBe('ev-1');
  });

  it('opening with no events stores nothing and shows no dot', async () => {
    installFakeBridge().on('project_monitors', { items: [] });
    render(<MonitorsPopover projectUuid="p1" />);
    fireEvent.click(screen.getByRole('button', { name: 'Monitors' }));
    await screen.findByText("News and announcements about this project's company appear here as they happen.");
    expect(window.localStorage.getItem('tavlo.monitors.seen.p1')).toBeNull();
    expect(screen.getByRole('button', { name: 'Monitors' })).toBeTruthy();
  });

  it('drops an answer for a project the popover has left', async () => {
    const first = deferred();
    const bridge = installFakeBridge().on('project_monitors', ({ projectUuid }: Record<string, unknown>) =>
      projectUuid === 'p1' ? first.promise : { items: [{ recentEvents: [{ uuid: 'b', content: 'Second project news.' }] }] },
    );
    const { rerender } = render(<MonitorsPopover projectUuid="p1" />);
    rerender(<MonitorsPopover projectUuid="p2" />);
    await act(async () => first.resolve({ items: [{ recentEvents: [{ uuid: 'a', content: 'First project news.' }] }] }));
    fireEvent.click(await screen.findByRole('button', { name: 'Monitors — new activity' }));
    await screen.findByText('Second project news.');
    expect(screen.queryByText('First project news.')).toBeNull();
    expect(window.localStorage.getItem('tavlo.monitors.p1')).toBeNull();
    expect(bridge.calls.map((c) => c.args.projectUuid)).toEqual(['p1', 'p2']);
  });
});
