// The conversation's rules that need no screen: the automatic interview answers, the plan, what a
// resolution answer adds to the conversation, the project drafts and the edits of the plan.
import { isObject } from '../lib/utils';
import type {
  ActivityStep,
  Candidate,
  CatalogueProduct,
  ConversationEntry,
  EntryContent,
  InterviewReply,
  IntakeCreate,
  IntakePlan,
  OpeningRecommendation,
  PlanProduct,
  ProjectEntityDraft,
  Recommendation,
  ResolveQuestion,
  ResolveResult,
  ResolvedCompany,
} from './intakeTypes';
import { list, text, textOrNull, texts } from './serviceValues';

/** The answer the page gives for the user when the interview keeps asking about a named company. */
export const AUTO_ANSWER = 'A general overview — the basics of the business.';
export const MAX_AUTO_ANSWERS = 2;


/** Whether the page answers this interview question itself. */
export function wantsAutoAnswer(reply: InterviewReply | null | undefined): boolean {
  return reply?.kind === 'question' && reply.subjectKind === 'company' && text(reply.subjectName) !== '';
}

/** The transcript to send back: only texts survive, so the next turn is always a list of texts. */
export function transcriptOf(reply: InterviewReply | null | undefined): string[] {
  return texts(reply?.transcript);
}

/** The recommendations of a reply, without entries that have no sku. */
export function recommendationsOf(reply: InterviewReply | null | undefined): Recommendation[] {
  return list<Recommendation>(reply?.recommendations).filter((r) => isObject(r) && typeof r.sku === 'string');
}

export function planFromReply(reply: InterviewReply): IntakePlan {
  return {
    projectTitle: text(reply.projectTitle),
    subjectKind: text(reply.subjectKind),
    subjectName: text(reply.subjectName),
    subjectDomain: textOrNull(reply.subjectDomain),
    rationale: text(reply.rationale),
    products: recommendationsOf(reply).map((r) => ({
      sku: r.sku,
      name: text(r.name),
      why: text(r.why) === '' ? null : text(r.why),
      prefill: isObject(r.prefill) ? { ...r.prefill } : {},
      quotedCents: typeof r.fromCents === 'number' ? r.fromCents : null,
    })),
  };
}

/** The agent's words when the interview ends on a company. */
export function companyHandOver(plan: IntakePlan): string {
  return `${plan.rationale}\n\nLet me make sure I have the right ${plan.subjectName}.`;
}

/** A resolution question as paragraphs: what was found, why it matters, what is asked. */
export function questionText(question: ResolveQuestion | null | undefined): string {
  if (!isObject(question)) return '';
  return [question.found, question.why, question.ask].filter((part) => typeof part === 'string' && part !== '').join('\n\n');
}

export interface ResolutionOutcome {
  entries: EntryContent[];
  /** The state to hold for the next call; undefined keeps the held one. */
  state: string | null | undefined;
}

/** What one resolution answer adds to the conversation, in order. */
export function resolutionOutcome(result: ResolveResult | null | undefined): ResolutionOutcome {
  const entries: EntryContent[] = [];
  const trace = list<ActivityStep>(result?.trace);
  if (trace.length > 0) entries.push({ kind: 'activity', steps: trace });
  const state = textOrNull(result?.state);
  switch (result?.status) {
    case 'question': {
      const question = isObject(result.question) ? (result.question as ResolveQuestion) : null;
      const shortcuts = texts(question?.shortcuts);
      entries.push({ kind: 'agent', text: questionText(question), shortcuts });
      return { entries, state };
    }
    case 'ambiguous':
      entries.push({ kind: 'candidates', question: text(result.question), candidates: list<Candidate>(result.candidates) });
      return { entries, state };
    case 'resolved':
      entries.push({ kind: 'result', candidate: isObject(result.candidate) ? result.candidate : {} });
      return { entries, state };
    default:
      entries.push({ kind: 'error', text: text(result?.reason) || 'The company could not be identified.' });
      return { entries, state: undefined };
  }
}

function factValue(company: ResolvedCompany, key: string): string | null {
  const fact = isObject(company.fields) ? company.fields[key] : undefined;
  return isObject(fact) ? textOrNull(fact.value) : null;
}

/** The project's subject from a resolved company and what the user called it. */
export function toProjectEntity(company: ResolvedCompany, rootInput: string): ProjectEntityDraft {
  const name = factValue(company, 'displayName') ?? rootInput;
  const warnings = texts(company.warnings);
  const unresolved = texts(company.unresolved);
  const listingStatus = factValue(company, 'listingStatus');
  const ticker = factValue(company, 'primaryTicker');
  const mic = factValue(company, 'primaryExchangeMic');
  const notes: string[] = [];
  if (ticker) notes.push(`Listed as ${ticker}${mic ? ` on ${mic}` : ''}.`);
  notes.push(...unresolved, ...warnings);
  return {
    name,
    submittedName: rootInput || name,
    submittedLocation: null,
    domain: factValue(company, 'domain'),
    legalEntityName: factValue(company, 'legalEntityName'),
    description: textOrNull(company.description),
    isPublicFiler: listingStatus === 'public' ? true : listingStatus === 'private' ? false : null,
    confidence: company.registryBacked === true ? 'high' : warnings.length > 0 ? 'low' : 'medium',
    interpretationNote: notes.length > 0 ? notes.join(' ') : null,
    source: 'agent',
    agentName: 'Company Intake',
    agentModel: 'gpt-4.1',
    agentOutput: company,
  };
}

export function openingRecommendation(plan: IntakePlan): OpeningRecommendation {
  return {
    rationale: plan.rationale,
    recommendations: plan.products.map(({ sku, name, why }) => ({ sku, name, why })),
  };
}

/** "Start this project" on a research brief card: the brief becomes every agent's focus. */
export function briefCreate(plan: IntakePlan, brief: string): IntakeCreate {
  const focus = brief.trim();
  return {
    name: plan.projectTitle,
    subjectKind: plan.subjectKind,
    entity: null,
    products: plan.products.map((p) => (focus ? { ...p, prefill: { ...p.prefill, focus } } : p)),
  };
}

/** "Start Project" on a company card. */
export function companyCreate(plan: IntakePlan, company: ResolvedCompany, rootInput: string): IntakeCreate {
  return {
    name: plan.projectTitle || factValue(company, 'displayName') || rootInput,
    subjectKind: 'company',
    entity: toProjectEntity(company, rootInput),
    products: [],
    openingRecommendation: openingRecommendation(plan),
  };
}

/** The add-as-typed button: the company as the user named it, unverified. */
export function typedCreate(plan: IntakePlan, rootInput: string): IntakeCreate {
  return {
    name: plan.projectTitle || rootInput,
    subjectKind: 'company',
    entity: { name: rootInput, submittedName: rootInput, source: 'manual' },
    products: [],
    openingRecommendation: openingRecommendation(plan),
  };
}

/** The brief of the last research brief card, the one "Start this project" sends. */
export function lastBrief(entries: readonly ConversationEntry[]): string {
  for (let i = entries.length - 1; i >= 0; i -= 1) {
    const entry = entries[i];
    if (entry.kind === 'recommendation') return entry.brief;
  }
  return '';
}

export function withoutAgent(
  entries: readonly ConversationEntry[],
  plan: IntakePlan | null,
  sku: string,
): { entries: ConversationEntry[]; plan: IntakePlan | null } {
  return {
    entries: entries.map((e) =>
      e.kind === 'recommendation' ? { ...e, recommendations: e.recommendations.filter((r) => r.sku !== sku) } : e,
    ),
    plan: plan && { ...plan, products: plan.products.filter((p) => p.sku !== sku) },
  };
}

export function withAgents(
  entries: readonly ConversationEntry[],
  plan: IntakePlan | null,
  picked: readonly CatalogueProduct[],
): { entries: ConversationEntry[]; plan: IntakePlan | null } {
  const asRecommendation = (p: CatalogueProduct): Recommendation => ({
    sku: p.sku,
    name: p.name,
    type: p.type ?? null,
    why: '',
    fromCents: p.fromCents ?? null,
    variablePrice: p.variablePrice ?? null,
    orderable: p.orderable ?? null,
    blockedReason: p.blockedReason ?? null,
    prefill: {},
  });
  const asProduct = (p: CatalogueProduct): PlanProduct => ({
    sku: p.sku,
    name: p.name,
    why: null,
    prefill: {},
    quotedCents: p.fromCents ?? null,
  });
  const missing = <T extends { sku: string }>(held: readonly T[]) =>
    picked.filter((p) => !held.some((h) => h.sku === p.sku));
  return {
    entries: entries.map((e) =>
      e.kind === 'recommendation'
        ? { ...e, recommendations: [...e.recommendations, ...missing(e.recommendations).map(asRecommendation)] }
        : e,
    ),
    plan: plan && { ...plan, products: [...plan.products, ...missing(plan.products).map(asProduct)] },
  };
}
