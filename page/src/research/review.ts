// Pure parts of the comparable review: the selected names, the confirmation list and its texts.
import type { CandidateCheck, SelectionGate } from '../lib/researchRecords';

/** Ticking adds a name at the end; unticking removes it (a name is one entry however often it appears). */
export function toggleName(selected: string[], name: string, checked: boolean): string[] {
  const without = selected.filter((n) => n !== name);
  return checked ? [...without, name] : without;
}

export const companyCount = (selected: string[], added: CandidateCheck[]): number => selected.length + added.length;

/** Selected candidates and exclusions in the gate's order, then the added companies. */
export function confirmationList(gate: SelectionGate | null, selected: string[], added: CandidateCheck[]): string[] {
  const chosen = new Set(selected);
  const out: string[] = [];
  const seen = new Set<string>();
  for (const entry of [...(gate?.candidates ?? []), ...(gate?.exclusions ?? [])]) {
    if (chosen.has(entry.name) && !seen.has(entry.name)) {
      seen.add(entry.name);
      out.push(entry.name);
    }
  }
  return [...out, ...added.map((company) => company.name)];
}

/** Only the added companies count: a company the service also proposed may be added by hand. */
export const isDuplicateDomain = (added: CandidateCheck[], domain: string): boolean =>
  added.some((company) => company.domain === domain);

export const companiesLabel = (count: number): string => `${count} ${count === 1 ? 'company' : 'companies'}`;
export const runAgentsLabel = (count: number): string => `Run ${count} ${count === 1 ? 'Agent' : 'Agents'}`;
