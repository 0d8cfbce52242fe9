import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { renderMarkdown } from '../../../src/lib/markdown';
import { CitedMarkdown } from '../../../src/research/CitedMarkdown';
import { deferred, installFakeBridge, type Deferred } from '../../support/fakeBridge';


const html = renderMarkdown(
  [
    'Revenue grew [1 – Annual report](https://www.site.test/annual).',
    'Margins fell [2 – Q3 call](https://site.test/q3).',
    'Staff [3 – Company database](https://db.test/x) and [4 – bolagsverket](https://reg.test/y).',
    'Empty [5 – Memo]().',
    'A [plain link](https://plain.test/).',
  ].join('\n\n'),
);

function setup() {
  const bridge = installFakeBridge();
  const answers = new Map<string, Deferred>();
  bridge.on('link_preview', ({ url }: Record<string, unknown>) => {
    const answer = deferred();
    answers.set(url as string, answer);
    return answer.promise;
  });
  bridge.on('open_external', null);
  return { bridge, answers };
}

const chip = (label: string) => document.querySelector(`a[data-label="${label}"]`) as HTMLElement;
const previews = (bridge: ReturnType<typeof installFakeBridge>) => bridge.calls.filter((c) => c.cmd === 'link_preview');

describe('CitedMarkdown', () => {
  it('a citation click opens its preview, anchored on the chip, and marks the link open', async () => {
    const { bridge, answers } = setup();
    render(<CitedMarkdown html={html} />);
    fireEvent.click(chip('Annual report'));
    expect(chip('Annual report').hasAttribute('data-open')).toBe(true);
    expect(previews(bridge).map((c) => c.args)).toEqual([{ url: 'https://www.site.test/annual' }]);
    expect(await screen.findByText('Reading the page…')).toBeTruthy();
    expect(screen.getByText('site.test')).toBeTruthy(); // host without www.

    await act(async () =>
      answers.get('https://www.site.test/annual')!.resolve({
        url: 'https://www.site.test/annual',
        host: 'site.test',
        title: 'Annual report',
        description: 'Full-year figures.',
        site_name: null,
        note: null,
      }),
    );
    expect(screen.getByText('Full-year figures.')).toBeTruthy();
    // the title equals the label, so it is not repeated
    expect(screen.getAllByText('Annual report')).toHaveLength(2); // the chip and the header

    fireEvent.click(screen.getByRole('button', { name: 'Open in browser' }));
    expect(bridge.calls.at(-1)).toEqual({ cmd: 'open_external', args: { url: 'https://www.site.test/annual' } });
    expect(chip('Annual report').hasAttribute('data-open')).toBe(false);
  });

  it('a stale preview answer is dropped when another citation opened meanwhile', async () => {
    const { answers } = setup();
    render(<CitedMarkdown html={html} />);
    fireEvent.click(chip('Annual report'));
    fireEvent.click(chip('Q3 call'));
    expect(chip('Annual report').hasAttribute('data-open')).toBe(false);
    expect(chip('Q3 call').hasAttribute('data-open')).toBe(true);
    await act(async () => answers.get('https://www.site.test/annual')!.resolve({ title: 'Wrong page', description: 'Stale.', note: null }));
    expect(screen.queryByText('Stale.')).toBeNull();
    expect(screen.getByText('Reading the page…')).toBeTruthy();
    await act(async () => answers.get('https://site.test/q3')!.resolve({ title: null, description: null, note: 'The site responded 404.' }));
    expect(screen.getByText('The site responded 404.')).toBeTruthy();
  });

  it.each([
    ['Company database', null],
    ['bolagsverket', 'Bolagsverket'],
  ])('a company-database citation (%s, label %j) fetches nothing', async (label, datafeedLabel) => {
    const { bridge } = setup();
    let opened = 0;
    render(<CitedMarkdown html={html} datafeedLabel={datafeedLabel} onOpenDatafeed={() => (opened += 1)} />);
    fireEvent.click(chip(label));
    expect(await screen.findByText('Company database record')).toBeTruthy();
    expect(previews(bridge)).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: 'Show the entity record' }));
    expect(opened).toBe(1);
    expect(screen.queryByText('Company database record')).toBeNull();
  });

  it('without a datafeed action the company-database popover has no button', async () => {
    setup();
    render(<CitedMarkdown html={html} />);
    fireEvent.click(chip('Company database'));
    await screen.findByText('Company database record');
    expect(screen.queryByRole('button', { name: 'Show the entity record' })).toBeNull();
  });

  it('a citation without an address shows the fallback and asks for nothing, also after a loading one', async () => {
    const { bridge } = setup();
    render(<CitedMarkdown html={html} />);
    fireEvent.click(chip('Annual report'));
    fireEvent.click(chip('Memo'));
    expect(await screen.findByText('No preview available for this page.')).toBeTruthy();
    expect(screen.queryByText('Reading the page…')).toBeNull();
    expect(previews(bridge)).toHaveLength(1);
  });

  it('a failed preview shows the fallback text', async () => {
    const { answers } = setup();
    render(<CitedMarkdown html={html} />);
    fireEvent.click(chip('Q3 call'));
    await act(async () => answers.get('https://site.test/q3')!.reject('client build failed'));
    expect(screen.getByText('No preview available for this page.')).toBeTruthy();
  });

  it('a plain link is not intercepted', () => {
    const { bridge } = setup();
    render(<CitedMarkdown html={html} />);
    const link = screen.getByText('plain link');
    const event = new MouseEvent('click', { bubbles: true, cancelable: true });
    link.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(false);
    expect(bridge.calls).toEqual([]);
  });

  it('wraps the block in a note region when given an origin', () => {
    setup();
    render(<CitedMarkdown html={html} notable={{ source: 'report', label: 'Profile', projectUuid: 'p1' }} />);
    const region = document.querySelector('[data-note-source="report"]');
    expect(region?.getAttribute('data-note-label')).toBe('Profile');
    expect(region?.querySelector('.md')).toBeTruthy();
  });
});
