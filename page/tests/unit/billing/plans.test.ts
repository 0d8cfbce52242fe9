import { describe, expect, it } from 'vitest';
import {
  agentsOrderSummary,
  bundleName,
  bundleBestFor,
  bundleOrderSummary,
  bundleSavingsPercent,
  bundleUnitCents,
  plansFrom,
} from '../../../src/billing/plans';
import type { Plan } from '../../../src/billing/types';

const bundle = (includedAgents: number | null, priceCents: number, key = 'research'): Plan => ({
  key,
  kind: 'bundle',
  name: 'Starter',
  priceCents,
  includedAgents,
});
const payg = (priceCents: number): Plan => ({ key: 'payg', kind: 'payg', priceCents });

describe('bundle arithmetic (en-US)', () => {
  it.each([
    // agents, price, pay-as-you-go price, per-agent cents, savings
    [10, 9000, 1000, 900, 10],
    [10, 8750, 1000, 875, 13], // 12.5 rounds up
    [3, 2500, 900, 833, 7],
    [2, 999, 900, 500, 44], // 499.5 rounds up
    [2, 999, 400, 500, null], // dearer than pay as you go
    [10, 9960, 1000, 996, null], // 0.4 % rounds to nothing
    [10, 11000, 1000, 1100, null],
    [10, 9000, 0, 900, null], // free pay as you go: nothing to compare
    [10, 9000, -5, 900, null],
    [0, 9000, 1000, null, null], // no agents: never a division by zero
    [null, 9000, 1000, null, null],
  ])('%s agents for %s against %s: %s/agent, save %s', (agents, price, paygPrice, unit, savings) => {
    const plan = bundle(agents, price);
    expect(bundleUnitCents(plan)).toBe(unit);
    expect(bundleSavingsPercent(plan, payg(paygPrice))).toBe(savings);
  });

  it('has no savings without a pay-as-you-go plan', () => {
    expect(bundleSavingsPercent(bundle(10, 9000), null)).toBeNull();
  });

  it('writes the bundle order line', () => {
    expect(bundleOrderSummary(bundle(10, 9000))).toEqual({
      title: 'Researcher Bundle',
      detail: '10 agents · $9.00/agent',
      totalCents: 9000,
    });
    expect(bundleOrderSummary(bundle(0, 9000, 'odd')).detail).toBe('0 agents');
  });

  it('names known bundles from the table and others after the plan', () => {
    expect(bundleName(bundle(5, 1, 'professional'))).toBe('Pro Bundle');
    expect(bundleBestFor(bundle(5, 1, 'founding'))).toBe('Best for research teams');
    expect(bundleName(bundle(5, 1, 'starter'))).toBe('Starter Bundle');
    expect(bundleBestFor(bundle(5, 1, 'starter'))).toBeNull();
  });

  it('writes a pay-as-you-go order, with the quote total when there is one', () => {
    expect(agentsOrderSummary(1, 4900)).toEqual({ title: '1 agent', detail: '$49.00/agent × 1', totalCents: 4900 });
    expect(agentsOrderSummary(2, 4900, 9000)).toEqual({ title: '2 agents', detail: '$49.00/agent × 2', totalCents: 9000 });
  });
});

describe('plansFrom', () => {
  it('keeps bundles in order and the first pay-as-you-go plan; other kinds are not offered', () => {
    const answer = {
      plans: [bundle(5, 1, 'a'), payg(900), { key: 'team', kind: 'seat', priceCents: 1 }, bundle(9, 2, 'b'), payg(800)],
    };
    const { bundles, payg: first } = plansFrom(answer);
    expect(bundles.map((p) => p.key)).toEqual(['a', 'b']);
    expect(first?.priceCents).toBe(900);
  });

  it.each([null, {}, { plans: 'x' }, { plans: [null, 3] }])('reads %o as no plans', (answer) => {
    expect(plansFrom(answer)).toEqual({ bundles: [], payg: null });
  });
});
