import { describe, expect, it } from 'vitest';
import { companiesLabel, confirmationList, isDuplicateDomain, runAgentsLabel, toggleName } from '../../../src/research/review';

const gate = {
  candidates: [{ name: 'Fjord' }, { name: 'Baltic' }, { name: 'Both' }],
  exclusions: [{ name: 'Global' }, { name: 'Both' }],
};
const added = [{ ok: true, name: 'Added Co', domain: 'added.example' }];

describe('included order', () => {
  it('unticking and ticking again moves a name to the end, while the confirmation keeps the gate order', () => {
    let selected = ['Fjord', 'Baltic'];
    selected = toggleName(selected, 'Fjord', false);
    selected = toggleName(selected, 'Fjord', true);
    expect(selected).toEqual(['Baltic', 'Fjord']);
    selected = toggleName(selected, 'Global', true);
    expect(confirmationList(gate, selected, added)).toEqual(['Fjord', 'Baltic', 'Global', 'Added Co']);
  });

  it('a name that is both a candidate and an exclusion is one entry', () => {
    const selected = toggleName(toggleName([], 'Both', true), 'Both', true);
    expect(selected).toEqual(['Both']);
    expect(confirmationList(gate, selected, [])).toEqual(['Both']);
  });
});

it.each([
  ['added.example', true],
  ['fjord.example', false],
])('domain %s is a duplicate of an added company: %s', (domain, duplicate) => {
  expect(isDuplicateDomain(added, domain)).toBe(duplicate);
});

it.each([
  [1, '1 company', 'Run 1 Agent'],
  [2, '2 companies', 'Run 2 Agents'],
])('%i reads %j and %j', (count, companies, run) => {
  expect(companiesLabel(count)).toBe(companies);
  expect(runAgentsLabel(count)).toBe(run);
});
