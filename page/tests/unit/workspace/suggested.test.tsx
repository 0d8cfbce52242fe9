import { beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { SuggestedDocument } from '../../../src/workspace/SuggestedDocument';
import { resetArtifactTemplates } from '../../../src/workspace/templates';
import { deferred, installFakeBridge } from '../../support/fakeBridge';

const SUGGESTION = { templateSku: 'memo', templateName: 'Investment memo', context: 'Margins story' };
beforeEach(() => resetArtifactTemplates());

describe('SuggestedDocument', () => {
  it('creates, announces, seeds the briefing and then opens the document, also when seeding fails', async () => {
    const seeding = deferred();
    const order: string[] = [];
    const bridge = installFakeBridge()
      .on('artifact_templates', { templates: [{ cuid: 'tpl-1', sku: 'memo', name: 'Memo' }] })
      .on('artifact_create', { artifact: { cuid: 'a1', title: 'Northwind memo' } })
      .on('artifact_brief', () => {
        order.push('seed');
        return seeding.promise;
      });
    const onOpen = vi.fn(() => order.push('open'));
    const onStarted = vi.fn();
    const announced = vi.fn(() => order.push('announced'));
    window.addEventListener('project:document-created', announced);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render(
      <SuggestedDocument
        suggestion={SUGGESTION}
        projectUuid="p1"
        started={undefined}
        onStarted={onStarted}
        onOpenArtifact={onOpen}
        isCurrentProject={() => true}
      />,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Start' }));
    await screen.findByText('Starting…');
    await waitFor(() => expect(order).toEqual(['announced', 'seed']));
    expect(bridge.calls.find((c) => c.cmd === 'artifact_create')?.args).toEqual({ projectUuid: 'p1', templateCuid: 'tpl-1', title: null });
    expect(bridge.calls.find((c) => c.cmd === 'artifact_brief')?.args).toEqual({ projectUuid: 'p1', cuid: 'a1', message: 'Margins story' });
    expect(onStarted).toHaveBeenCalledWith({ cuid: 'a1', title: 'Northwind memo' });
    await act(async () => seeding.reject('request failed: timed out'));
    await waitFor(() => expect(onOpen).toHaveBeenCalledWith('a1'));
    expect(order).toEqual(['announced', 'seed', 'open']);
    window.removeEventListener('project:document-created', announced);
  });

  it('says so when the template is gone, and creates nothing', async () => {
    const bridge = installFakeBridge().on('artifact_templates', { templates: [{ cuid: 'tpl-2', sku: 'other', name: 'Other' }] });
    render(
      <SuggestedDocument
        suggestion={SUGGESTION}
        projectUuid="p1"
        started={undefined}
        onStarted={() => undefined}
        onOpenArtifact={() => undefined}
        isCurrentProject={() => true}
      />,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Start' }));
    await screen.findByText('That document type is no longer available.');
    expect(bridge.commands()).not.toContain('artifact_create');
    expect((screen.getByRole('button', { name: 'Start' }) as HTMLButtonElement).disabled).toBe(false);
  });
});
