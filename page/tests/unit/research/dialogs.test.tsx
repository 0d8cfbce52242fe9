import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { onPageEvent } from '../../../src/lib/pageEvents';
import { ComparableReview } from '../../../src/research/ComparableReview';
import { RunDialog, type RunDialogProps } from '../../../src/research/RunDialog';
import { installFakeBridge } from '../../support/fakeBridge';
import { installSlowBridge } from '../../support/slowBridge';
import { findEnabledButton } from '../../support/queries';

afterEach(() => vi.useRealTimers());

const gatedPreflight = {
  orderable: true,
  hasSelectionGate: true,
  fields: [
    { name: 'business', required: true, resolved: true, value: 'Northwind' },
    { name: 'market', required: true, resolved: false, value: '', description: 'The market the peers compete in' },
    { name: 'focus', required: false, resolved: false, value: '', description: 'Optional: what matters most' },
  ],
};

function renderRun(overrides: Partial<RunDialogProps> = {}) {
  const props: RunDialogProps = {
    projectUuid: 'p1',
    projectName: 'Northwind',
    sku: 'peers',
    productName: 'Peer comparison',
    onOpenChange: vi.fn(),
    onStarted: vi.fn(),
    onGateReady: vi.fn(),
    ...overrides,
  };
  const view = render(<RunDialog {...props} />);
  return { props, rerender: (more: Partial<RunDialogProps>) => view.rerender(<RunDialog {...props} {...more} />) };
}

describe('RunDialog', () => {
  it('sends the typed answers, waits for the set and stops waiting once closed', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const bridge = installFakeBridge()
      .on('project_run_preflight', gatedPreflight)
      .on('project_product_add', {})
      .on('project_run', { ok: true, products: [{ sku: 'peers', status: 'running', reportUuid: 'r9' }] })
      .on('project_reports', { items: [{ uuid: 'r9', cuid: 'c9', name: 'Peer comparison', status: 'running' }] });
    const { props, rerender } = renderRun();
    expect(await screen.findByRole('dialog', { name: 'Compare Northwind?' })).toBeTruthy();
    expect(screen.getByText('What it will use')).toBeTruthy();
    expect(screen.getByText('What matters most')).toBeTruthy(); // an optional field's description loses its prefix
    const start = screen.getByRole('button', { name: /Continue/ });
    expect((start as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(screen.getByLabelText('Market'), { target: { value: 'Nordic 3PL' } });
    fireEvent.click(start);
    fireEvent.click(start);
    expect(await screen.findByText('Building the comparable set…')).toBeTruthy();
    expect(bridge.calls.filter((c) => c.cmd === 'project_product_add').map((c) => c.args)).toEqual([
      { projectUuid: 'p1', sku: 'peers', prefill: { market: 'Nordic 3PL' } },
    ]);
    expect(props.onStarted).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(bridge.commands().filter((c) => c === 'project_reports')).toHaveLength(1));

    rerender({ sku: null });
    await act(async () => vi.advanceTimersByTime(10_000));
    expect(bridge.commands().filter((c) => c === 'project_reports')).toHaveLength(1);
    expect(props.onGateReady).not.toHaveBeenCalled();
  });

  it('hands over to the review once the set awaits selection', async () => {
    installFakeBridge()
      .on('project_run_preflight', { ...gatedPreflight, fields: [] })
      .on('project_product_add', {})
      .on('project_run', { ok: true, products: [{ sku: 'peers', status: 'running', reportUuid: 'r9' }] })
      .on('project_reports', { items: [{ uuid: 'r9', cuid: 'c9', name: 'Peer comparison', status: 'awaiting_selection' }] });
    const { props } = renderRun();
    fireEvent.click(await findEnabledButton(/Continue/));
    await waitFor(() => expect(props.onGateReady).toHaveBeenCalledWith('r9'));
    expect(props.onOpenChange).toHaveBeenCalledWith(false);
  });

  it('a gate poll slower than its period still lands: a tick waits for the answer still out', async () => {
    const bridge = installSlowBridge()
      .on('project_run_preflight', { ...gatedPreflight, fields: [] })
      .on('project_product_add', {})
      .on('project_run', { ok: true, products: [{ sku: 'peers', status: 'running', reportUuid: 'r9' }] })
      .on('project_reports', { items: [{ uuid: 'r9', cuid: 'c9', name: 'Peer comparison', status: 'awaiting_selection' }] })
      .delay('project_reports', 2_500);
    const { props } = renderRun();
    const start = await findEnabledButton(/Continue/);
    vi.useFakeTimers();
    fireEvent.click(start);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText('Building the comparable set…')).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(2_500));
    expect(props.onGateReady).toHaveBeenCalledWith('r9');
    expect(bridge.commands().filter((c) => c === 'project_reports')).toHaveLength(1);
  });

  it('a short wallet asks for an overage and closes without starting', async () => {
    installFakeBridge()
      .on('project_run_preflight', { orderable: true, fields: [] })
      .on('project_product_add', {})
      .on('project_run', { ok: false, agentsShort: 2 });
    const heard: number[] = [];
    const off = onPageEvent('billing:overage-needed', (short) => heard.push(short));
    const { props } = renderRun({ sku: 'profile', productName: 'Company profile' });
    fireEvent.click(await findEnabledButton(/Run Agent/));
    await waitFor(() => expect(heard).toEqual([2]));
    expect(props.onOpenChange).toHaveBeenCalledWith(false);
    expect(props.onStarted).not.toHaveBeenCalled();
    off();
  });

  it.each([
    ['no count', {}],
    ['zero', { agentsShort: 0 }],
    ['a negative count', { agentsShort: -2 }],
    ['a fraction', { agentsShort: 1.5 }],
    ['a text', { agentsShort: '2' }],
  ])('a short wallet with %s stays open and says so, asking for no overage', async (_, short) => {
    installFakeBridge()
      .on('project_run_preflight', { orderable: true, fields: [] })
      .on('project_product_add', {})
      .on('project_run', { ok: false, ...short });
    const heard: unknown[] = [];
    const off = onPageEvent('billing:overage-needed', (detail) => heard.push(detail));
    const { props } = renderRun({ sku: 'profile', productName: 'Company profile' });
    fireEvent.click(await findEnabledButton(/Run Agent/));
    expect(await screen.findByText('Not enough agents to start this, and the service did not say how many more are needed.')).toBeTruthy();
    await findEnabledButton(/Run Agent/);
    expect(props.onOpenChange).not.toHaveBeenCalled();
    expect(props.onStarted).not.toHaveBeenCalled();
    expect(heard).toEqual([]);
    off();
  });

  it('a product that cannot run shows why', async () => {
    installFakeBridge().on('project_run_preflight', { orderable: false, blockedReason: null, fields: [] });
    renderRun();
    expect(await screen.findByText('This research is not available to run yet.')).toBeTruthy();
  });
});

describe('ComparableReview', () => {
  const gate = {
    candidates: [
      { name: 'Fjord Freight', directness: 'direct', basisForInclusion: 'Same segments.' },
      { name: 'Baltic Cold', directness: 'adjacent' },
    ],
    exclusions: [{ name: 'Global Parcel', reason: 'Too large.' }],
    coverageNote: 'Private peers left out.',
    listIsPartial: false,
  };

  it('confirms the kept names in selection order with the verified additions', async () => {
    const bridge = installFakeBridge()
      .on('project_run_gate', gate)
      .on('validate_fan_out_candidate', ({ name }: Record<string, unknown>) => ({ ok: true, name, domain: 'added.example', whatTheyDo: 'Trucks.' }))
      .on('project_run_confirm', { ok: true, products: [] });
    const onConfirmed = vi.fn();
    render(<ComparableReview projectUuid="p1" productName="Peer comparison" reportUuid="r9" onOpenChange={vi.fn()} onConfirmed={onConfirmed} />);
    fireEvent.click(await screen.findByRole('checkbox', { name: /Fjord Freight/ }));
    fireEvent.click(screen.getByRole('checkbox', { name: /Fjord Freight/ }));
    fireEvent.click(screen.getByRole('button', { name: /1 considered and ruled out/ }));
    fireEvent.click(screen.getByRole('checkbox', { name: /Global Parcel/ }));

    fireEvent.change(screen.getByLabelText('Company name'), { target: { value: ' Added Co ' } });
    fireEvent.change(screen.getByLabelText('Website'), { target: { value: 'added.example ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Verify' }));
    expect(await screen.findByText('Trucks.')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Company name'), { target: { value: 'Again' } });
    fireEvent.change(screen.getByLabelText('Website'), { target: { value: 'added.example' } });
    fireEvent.click(screen.getByRole('button', { name: 'Verify' }));
    expect(await screen.findByText('Again is already on the list.')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: /Continue/ }));
    expect(await screen.findByText('4 companies')).toBeTruthy();
    const listed = screen.getAllByRole('listitem').map((li) => li.textContent);
    expect(listed).toEqual(['Fjord Freight', 'Baltic Cold', 'Global Parcel', 'Added Co']);
    fireEvent.click(screen.getByRole('button', { name: 'Run 4 Agents' }));
    await waitFor(() => expect(onConfirmed).toHaveBeenCalled());
    const confirm = bridge.calls.find((c) => c.cmd === 'project_run_confirm')!.args;
    expect(confirm.included).toEqual(['Baltic Cold', 'Fjord Freight', 'Global Parcel']);
    expect(confirm.added).toEqual([{ ok: true, name: 'Added Co', domain: 'added.example', whatTheyDo: 'Trucks.' }]);
    expect(bridge.calls.find((c) => c.cmd === 'validate_fan_out_candidate')!.args).toEqual({
      projectUuid: 'p1',
      reportUuid: 'r9',
      name: 'Added Co',
      url: 'added.example',
    });
  });

  it('a confirmation short by no buyable count stays on the confirm step and says so', async () => {
    installFakeBridge().on('project_run_gate', gate).on('project_run_confirm', { ok: false, agentsShort: null });
    const heard: unknown[] = [];
    const off = onPageEvent('billing:overage-needed', (detail) => heard.push(detail));
    const onOpenChange = vi.fn();
    render(<ComparableReview projectUuid="p1" productName="Peer comparison" reportUuid="r9" onOpenChange={onOpenChange} onConfirmed={vi.fn()} />);
    fireEvent.click(await findEnabledButton(/Continue/));
    fireEvent.click(await screen.findByRole('button', { name: 'Run 2 Agents' }));
    expect(await screen.findByText('Not enough agents to start this, and the service did not say how many more are needed.')).toBeTruthy();
    expect(screen.getByText('Ready to run')).toBeTruthy();
    expect(onOpenChange).not.toHaveBeenCalled();
    expect(heard).toEqual([]);
    off();
  });

  it('a verification that ends after the review moved to another report is not added to that report', async () => {
    const bridge = installSlowBridge()
      .on('project_run_gate', gate)
      .on('validate_fan_out_candidate', ({ name }: Record<string, unknown>) => ({ ok: true, name, domain: 'added.example', whatTheyDo: 'Trucks.' }))
      .hold('validate_fan_out_candidate');
    const props = { projectUuid: 'p1', productName: 'Peer comparison', onOpenChange: vi.fn(), onConfirmed: vi.fn() };
    const { rerender } = render(<ComparableReview {...props} reportUuid="r9" />);
    fireEvent.change(await screen.findByLabelText('Company name'), { target: { value: 'Added Co' } });
    fireEvent.change(screen.getByLabelText('Website'), { target: { value: 'added.example' } });
    fireEvent.click(screen.getByRole('button', { name: 'Verify' }));
    await waitFor(() => expect(bridge.heldCount('validate_fan_out_candidate')).toBe(1));

    rerender(<ComparableReview {...props} reportUuid="r10" />);
    await screen.findByRole('checkbox', { name: /Fjord Freight/ });
    await act(async () => {
      bridge.release('validate_fan_out_candidate');
    });
    await waitFor(() => expect(bridge.commands().filter((c) => c === 'project_run_gate')).toHaveLength(2));
    expect(screen.queryByText('Trucks.')).toBeNull();
    expect(screen.getByRole('heading', { name: 'Add a company' })).toBeTruthy();
    expect((screen.getByLabelText('Company name') as HTMLInputElement).value).toBe('');
    fireEvent.click(screen.getByRole('button', { name: /Continue/ }));
    expect(await screen.findByText('2 companies')).toBeTruthy();
  });

  it('a gate without candidates still confirms once an exclusion is ticked', async () => {
    installFakeBridge().on('project_run_gate', { ...gate, candidates: [] });
    render(<ComparableReview projectUuid="p1" productName="Peer comparison" reportUuid="r9" onOpenChange={vi.fn()} onConfirmed={vi.fn()} />);
    expect(await screen.findByText('No candidates were found. Nothing to confirm — close this and review the run.')).toBeTruthy();
    const next = screen.getByRole('button', { name: /Continue/ }) as HTMLButtonElement;
    expect(next.disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: /1 considered and ruled out/ }));
    fireEvent.click(screen.getByRole('checkbox', { name: /Global Parcel/ }));
    expect(next.disabled).toBe(false);
    fireEvent.click(next);
    expect(await screen.findByRole('button', { name: 'Run 1 Agent' })).toBeTruthy();
    expect(screen.getByText('1 company')).toBeTruthy();
  });
});
