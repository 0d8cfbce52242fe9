import { describe, expect, it } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import type { ResearchViews } from '../../../src/lib/researchViews';
import { ProjectWorkspace } from '../../../src/workspace/ProjectWorkspace';
import { installFakeBridge } from '../../support/fakeBridge';

// Stand-in research views whose buttons drive the workspace's callbacks.
const research: ResearchViews = {
  ResearchPanel: ({ onOpenReport, onOpenComparable, onReportGone }) => (
    <div>
      <button onClick={() => onOpenReport({ uuid: 'r1' })}>panel: open report</button>
      <button onClick={() => onOpenComparable({ uuid: 'r1' }, 'Globex')}>panel: open comparable</button>
      <button onClick={onReportGone}>panel: report gone</button>
    </div>
  ),
  ReportReader: ({ reportUuid, onBack, onOpenComparable }) => (
    <div>
      <p>{`reader ${reportUuid}`}</p>
      <button onClick={onBack}>reader: back</button>
      <button onClick={() => onOpenComparable('Initech')}>reader: comparable</button>
    </div>
  ),
  ComparableReportReader: ({ companyName, onBack }) => (
    <div>
      <p>{`comparable ${companyName}`}</p>
      <button onClick={onBack}>comparable: back</button>
    </div>
  ),
  RunDialog: ({ sku, projectName }) => (sku ? <p>{`Run ${sku} for ${projectName}`}</p> : null),
};

function bridge() {
  return installFakeBridge()
    .on('project_chat_history', { turns: [] })
    .on('project_products', { products: [] })
    .on('project_reports', { items: [] })
    .on('documents_list', { documents: [{ cuid: 'd1', name: 'q3.pdf', processingStatus: 'completed', indexedAt: 'x' }] })
    .on('documents_get', { document: { cuid: 'd1', name: 'q3.pdf', summary: 'A **summary**.' } })
    .on('artifacts_list', { artifacts: [{ cuid: 'a1', title: 'Memo', status: 'complete' }] })
    .on('artifact_get', { artifact: { cuid: 'a1', title: 'Memo', status: 'complete', sections: [] } });
}

const chatShown = () => screen.findByText(/How can I help with/);

describe('ProjectWorkspace', () => {
  it('switches the left view as things are opened and closed', async () => {
    bridge();
    const view = render(<ProjectWorkspace project={{ uuid: 'p1', name: 'Northwind' }} research={research} />);
    await chatShown();

    // A document opened over an artifact; back goes to the chat, not the artifact.
    fireEvent.click(await screen.findByText('Memo'));
    await screen.findByRole('heading', { name: 'Memo' });
    fireEvent.click(await screen.findByText('q3.pdf'));
    await screen.findByText('summary');
    fireEvent.click(screen.getByRole('button', { name: 'Back to chat' }));
    await chatShown();

    // A comparable from the panel; back to its report; back to the chat.
    fireEvent.click(screen.getByText('panel: open comparable'));
    await screen.findByText('comparable Globex');
    fireEvent.click(screen.getByText('comparable: back'));
    await screen.findByText('reader r1');
    fireEvent.click(screen.getByText('reader: comparable'));
    await screen.findByText('comparable Initech');
    fireEvent.click(screen.getByText('comparable: back'));
    fireEvent.click(screen.getByText('panel: report gone'));
    await chatShown();

    // Another project starts on its chat.
    fireEvent.click(screen.getByText('panel: open report'));
    await screen.findByText('reader r1');
    view.rerender(<ProjectWorkspace project={{ uuid: 'p2', name: 'Globex' }} research={research} />);
    await screen.findByText('How can I help with Globex?');
    expect(screen.queryByText('reader r1')).toBeNull();
  });
});
