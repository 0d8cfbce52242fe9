// The service records the intake reads, and the conversation's own shapes. Other fields are ignored.

export interface Recommendation {
  sku: string;
  name: string;
  why?: string | null;
  prefill?: Record<string, unknown> | null;
  fromCents?: number | null;
  type?: string | null;
  variablePrice?: boolean | null;
  orderable?: boolean | null;
  blockedReason?: string | null;
}

/** One step of a running company resolution ("entity:resolve-activity" and `trace`). */
export interface ActivityStep {
  detail?: string | null;
  summary?: string | null;
}

export type FactSource = 'registry' | 'vesk' | 'fetched' | 'user' | 'model' | 'none';

export interface CompanyFact {
  value?: string | null;
  source?: FactSource | string | null;
  note?: string | null;
  warn?: string | null;
}

export interface ResolvedCompany {
  fields?: Record<string, CompanyFact | undefined> | null;
  registryBacked?: boolean | null;
  description?: string | null;
  warnings?: string[] | null;
  unresolved?: string[] | null;
  secondaryListings?: { ticker?: string | null; mic?: string | null; kind?: string | null }[] | null;
  [key: string]: unknown;
}

export interface Candidate {
  uuid?: string | null;
  name?: string | null;
  website?: string | null;
  productCategory?: string | null;
}

export interface InterviewReply {
  kind?: string | null;
  text?: string | null;
  transcript?: string[] | null;
  subjectKind?: string | null;
  subjectName?: string | null;
  subjectDomain?: string | null;
  projectTitle?: string | null;
  rationale?: string | null;
  recommendations?: Recommendation[] | null;
}

export interface ResolveQuestion {
  found?: string | null;
  why?: string | null;
  ask?: string | null;
  shortcuts?: string[] | null;
}

export interface ResolveResult {
  status?: string | null;
  trace?: ActivityStep[] | null;
  question?: ResolveQuestion | string | null;
  candidates?: Candidate[] | null;
  candidate?: ResolvedCompany | null;
  state?: string | null;
  reason?: string | null;
}

export interface CatalogueProduct {
  sku: string;
  name: string;
  description?: string | null;
  type?: string | null;
  fromCents?: number | null;
  variablePrice?: boolean | null;
  orderable?: boolean | null;
  blockedReason?: string | null;
  isPublic?: boolean | null;
}

export interface PlanProduct {
  sku: string;
  name: string;
  why: string | null;
  prefill: Record<string, unknown>;
  quotedCents: number | null;
}

export interface IntakePlan {
  projectTitle: string;
  subjectKind: string;
  subjectName: string;
  subjectDomain: string | null;
  rationale: string;
  products: PlanProduct[];
}

export type EntryContent =
  | { kind: 'user'; text: string }
  | { kind: 'agent'; text: string; shortcuts?: string[] }
  | { kind: 'activity'; steps: ActivityStep[] }
  | { kind: 'recommendation'; projectTitle: string; recommendations: Recommendation[]; brief: string }
  | { kind: 'result'; candidate: ResolvedCompany }
  | { kind: 'candidates'; question: string; candidates: Candidate[] }
  | { kind: 'error'; text: string };

export type ConversationEntry = EntryContent & { id: string };

/** The subject of a company project as the intake hands it to create. */
export type ProjectEntityDraft =
  | {
      name: string | null;
      submittedName: string | null;
      submittedLocation: null;
      domain: string | null;
      legalEntityName: string | null;
      description: string | null;
      isPublicFiler: boolean | null;
      confidence: 'high' | 'medium' | 'low';
      interpretationNote: string | null;
      source: 'agent';
      agentName: 'Company Intake';
      agentModel: 'gpt-4.1';
      agentOutput: ResolvedCompany;
    }
  | { name: string; submittedName: string; source: 'manual' };

export interface OpeningRecommendation {
  rationale: string;
  recommendations: { sku: string; name: string; why: string | null }[];
}

/** What the intake asks the projects view to create. */
export interface IntakeCreate {
  name: string;
  subjectKind: string;
  entity: ProjectEntityDraft | null;
  products: PlanProduct[];
  openingRecommendation?: OpeningRecommendation;
}
