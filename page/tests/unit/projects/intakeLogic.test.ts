import { describe, expect, it } from 'vitest';
import {
  briefCreate,
  companyCreate,
  planFromReply,
  questionText,
  resolutionOutcome,
  toProjectEntity,
  typedCreate,
  wantsAutoAnswer,
  withAgents,
  withoutAgent,
} from '../../../src/projects/intakeLogic';
import type { ConversationEntry, IntakePlan, ResolvedCompany } from '../../../src/projects/intakeTypes';

const fact = (value: string | null, source = 'registry') => ({ value, source });

describe('the automatic interview answer', () => {
  it.each([
    [{ kind: 'question', subjectKind: 'company', subjectName: 'Northwind' }, true],
    [{ kind: 'question', subjectKind: 'company', subjectName: '' }, false],
    [{ kind: 'question', subjectKind: 'company', subjectName: null }, false],
    [{ kind: 'question', subjectKind: 'topic', subjectName: 'Batteries' }, false],
    [{ kind: 'plan', subjectKind: 'company', subjectName: 'Northwind' }, false],
    [null, false],
  ])('%j → %s', (reply, expected) => expect(wantsAutoAnswer(reply)).toBe(expected));
});

describe('resolution answers', () => {
  const trace = [{ detail: 'Registers', summary: 'Searching' }];
  it.each([
    ['question', { status: 'question', trace, state: 's1', question: { found: 'F', why: null, ask: 'A?', shortcuts: ['x', 3] } },
      ['activity', 'agent'], 's1'],
    ['ambiguous', { status: 'ambiguous', trace: [], state: 's2', question: 'Which?', candidates: [{ uuid: 'c' }] }, ['candidates'], 's2'],
    ['resolved', { status: 'resolved', trace, state: 's3', candidate: { registryBacked: true } }, ['activity', 'result'], 's3'],
    ['other status keeps the state', { status: 'failed', trace: [], state: 'ignored', reason: 'No company found' }, ['error'], undefined],
    ['a broken answer', null, ['error'], undefined],
  ])('%s', (_, result, kinds, state) => {
    const outcome = resolutionOutcome(result as never);
    expect(outcome.entries.map((e) => e.kind)).toEqual(kinds);
    expect(outcome.state).toBe(state);
  });

  it('reads the question into paragraphs and keeps only text shortcuts', () => {
    const [, agent] = resolutionOutcome({ status: 'question', trace, question: { found: 'F', ask: 'A?', shortcuts: ['x', 3 as never] } }).entries;
    expect(agent).toEqual({ kind: 'agent', text: 'F\n\nA?', shortcuts: ['x'] });
    expect(questionText({ ask: 'Only this?' })).toBe('Only this?');
    expect(questionText({ found: 'a', why: 'b', ask: 'c' }).split('\n\n')).toHaveLength(3);
  });

  it('shows the reason of an unknown status', () => {
    expect(resolutionOutcome({ status: 'gave_up', reason: 'No company found' }).entries).toEqual([
      { kind: 'error', text: 'No company found' },
    ]);
  });
});

describe('toProjectEntity', () => {
  const base: ResolvedCompany = {
    fields: {
      displayName: fact('Northwind Logistics'),
      domain: fact('northwind.example', 'fetched'),
      legalEntityName: fact('Northwind Logistics AB'),
      listingStatus: fact('public', 'vesk'),
      primaryTicker: fact('NWL', 'vesk'),
      primaryExchangeMic: fact('XSTO', 'vesk'),
    },
    registryBacked: true,
    description: 'Logistics.',
    warnings: [],
    unresolved: [],
  };
  const cases: Array<[string, ResolvedCompany, string, Record<string, unknown>]> = [
    ['registry backed and listed', base, 'Northwind',
      { name: 'Northwind Logistics', submittedName: 'Northwind', isPublicFiler: true, confidence: 'high', interpretationNote: 'Listed as NWL on XSTO.' }],
    ['warnings lower the confidence and join the note', { ...base, registryBacked: false, warnings: ['Old ticker.'], unresolved: ['Parent unknown.'] }, 'Northwind',
      { confidence: 'low', interpretationNote: 'Listed as NWL on XSTO. Parent unknown. Old ticker.' }],
    ['ticker without MIC', { ...base, registryBacked: false, fields: { ...base.fields, primaryExchangeMic: fact(null, 'none') } }, 'N',
      { confidence: 'medium', interpretationNote: 'Listed as NWL.' }],
    ['no display name, no ticker, private', { fields: { listingStatus: fact('private') } }, 'helio.example',
      { name: 'helio.example', submittedName: 'helio.example', isPublicFiler: false, interpretationNote: null, domain: null, description: null }],
    ['empty root input takes the name', base, '', { submittedName: 'Northwind Logistics' }],
    ['subsidiary is neither', { fields: { listingStatus: fact('subsidiary') } }, 'X', { isPublicFiler: null }],
  ];
  it.each(cases)('%s', (_, company, root, expected) => {
    const draft = toProjectEntity(company, root);
    expect(draft).toMatchObject({ ...expected, submittedLocation: null, source: 'agent', agentName: 'Company Intake', agentModel: 'gpt-4.1' });
    expect((draft as { agentOutput: unknown }).agentOutput).toBe(company);
  });
});

describe('the three create payloads', () => {
  const plan: IntakePlan = planFromReply({
    kind: 'plan',
    projectTitle: 'Northwind — supplier check',
    subjectKind: 'company',
    subjectName: 'Northwind',
    subjectDomain: null,
    rationale: 'Why.',
    recommendations: [
      { sku: 'profile', name: 'Profile', why: '', prefill: { depth: 'deep' }, fromCents: 4900 },
      { sku: 'peers', name: 'Peers', why: 'Compare.', prefill: null, fromCents: null },
    ],
  });
  const opening = {
    rationale: 'Why.',
    recommendations: [
      { sku: 'profile', name: 'Profile', why: null },
      { sku: 'peers', name: 'Peers', why: 'Compare.' },
    ],
  };

  it('builds the plan from the final reply', () => {
    expect(plan.products).toEqual([
      { sku: 'profile', name: 'Profile', why: null, prefill: { depth: 'deep' }, quotedCents: 4900 },
      { sku: 'peers', name: 'Peers', why: 'Compare.', prefill: {}, quotedCents: null },
    ]);
  });

  it('research brief: a trimmed brief becomes every focus; a blank one leaves the prefills alone', () => {
    expect(briefCreate(plan, '  cathodes  ').products.map((p) => p.prefill)).toEqual([
      { depth: 'deep', focus: 'cathodes' },
      { focus: 'cathodes' },
    ]);
    const blank = briefCreate(plan, '   ');
    expect(blank.products.map((p) => p.prefill)).toEqual([{ depth: 'deep' }, {}]);
    expect(blank).toMatchObject({ name: plan.projectTitle, subjectKind: 'company', entity: null });
    expect(blank.openingRecommendation).toBeUndefined();
  });

  it('company card: the plan title, else the display name, else the root input', () => {
    const company = { fields: { displayName: fact('Northwind Logistics') } };
    const request = companyCreate(plan, company, 'Northwind');
    expect(request).toMatchObject({ name: plan.projectTitle, subjectKind: 'company', products: [], openingRecommendation: opening });
    expect(request.entity).toMatchObject({ source: 'agent', submittedName: 'Northwind' });
    expect(companyCreate({ ...plan, projectTitle: '' }, company, 'Northwind').name).toBe('Northwind Logistics');
    expect(companyCreate({ ...plan, projectTitle: '' }, {}, 'Northwind').name).toBe('Northwind');
  });

  it('add as typed: the name as the user gave it, marked manual', () => {
    expect(typedCreate({ ...plan, projectTitle: '' }, 'helio.example')).toEqual({
      name: 'helio.example',
      subjectKind: 'company',
      entity: { name: 'helio.example', submittedName: 'helio.example', source: 'manual' },
      products: [],
      openingRecommendation: opening,
    });
  });
});

describe('editing the plan', () => {
  const plan: IntakePlan = {
    projectTitle: 'T', subjectKind: 'topic', subjectName: 'S', subjectDomain: null, rationale: 'R',
    products: [{ sku: 'a', name: 'A', why: 'w', prefill: {}, quotedCents: 1 }],
  };
  const entries: ConversationEntry[] = [
    { id: 'row-0', kind: 'user', text: 'hi' },
    { id: 'row-1', kind: 'recommendation', projectTitle: 'T', brief: 'R', recommendations: [{ sku: 'a', name: 'A', why: 'w' }] },
  ];

  it('adding an agent the card already lists changes nothing; a new one joins card and plan', () => {
    const picked = [
      { sku: 'a', name: 'A again' },
      { sku: 'b', name: 'B', fromCents: 900, orderable: false, blockedReason: 'Soon' },
    ];
    const next = withAgents(entries, plan, picked);
    const card = next.entries[1] as Extract<ConversationEntry, { kind: 'recommendation' }>;
    expect(card.recommendations.map((r) => r.name)).toEqual(['A', 'B']);
    expect(card.recommendations[1]).toEqual({
      sku: 'b', name: 'B', type: null, why: '', fromCents: 900, variablePrice: null, orderable: false, blockedReason: 'Soon', prefill: {},
    });
    expect(next.plan?.products.map((p) => [p.sku, p.why, p.quotedCents])).toEqual([
      ['a', 'w', 1],
      ['b', null, 900],
    ]);
    expect(next.entries[0]).toBe(entries[0]);
  });

  it('removing an agent takes it from every card and the plan', () => {
    const next = withoutAgent(entries, plan, 'a');
    expect((next.entries[1] as Extract<ConversationEntry, { kind: 'recommendation' }>).recommendations).toEqual([]);
    expect(next.plan?.products).toEqual([]);
  });
});
