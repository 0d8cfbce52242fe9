// Records the page reads from native answers and events. Service JSON passes
// through untyped; only the fields the page reads are named here.

export interface AuthStatus {
  signedIn: boolean;
  expiresAt: number | null;
}

export interface UserProfile {
  name?: string | null;
  email?: string | null;
  avatarUrl?: string | null;
  [key: string]: unknown;
}

export interface SessionInfo {
  scopeKind?: string | null;
  orgUuid?: string | null;
  workspaceUuid?: string | null;
  canRead?: boolean;
  canWrite?: boolean;
  raw?: unknown;
}

export interface EntityListing {
  status?: string | null;
  ticker?: string | null;
  exchange?: string | null;
  exchangeMic?: string | null;
  country?: string | null;
  registryBacked?: boolean | null;
  [key: string]: unknown;
}

export interface ProjectEntity {
  name?: string | null;
  domain?: string | null;
  legalEntityName?: string | null;
  location?: string | null;
  description?: string | null;
  submittedName?: string | null;
  source?: string | null;
  confidence?: string | null;
  interpretationNote?: string | null;
  isPublicFiler?: boolean | null;
  listing?: EntityListing | null;
  [key: string]: unknown;
}

/** The state of a project's search index. */
export interface VectorStoreState {
  status?: string | null;
  desiredState?: string | null;
}

export interface Project {
  uuid?: string;
  name?: string | null;
  createdAt?: string | null;
  scope?: string | null;
  subjectKind?: string | null;
  primaryEntity?: ProjectEntity | null;
  vectorStore?: VectorStoreState | null;
  [key: string]: unknown;
}

export interface ProjectsPage {
  items?: Project[];
  [key: string]: unknown;
}

export interface BriefItem {
  title?: string | null;
  category?: string | null;
  categoryLabel?: string | null;
  date?: string | null;
  excerpt?: string | null;
  /** The full story in Markdown. */
  body?: string | null;
  url?: string | null;
  [key: string]: unknown;
}

export interface BriefsPage {
  items?: BriefItem[];
  [key: string]: unknown;
}

export interface UploadProgress {
  path: string;
  name: string;
  phase: string;
  index: number;
  total: number;
  error: string | null;
  document: unknown;
}

export interface UploadResult {
  uploaded: unknown[];
  failures: { name: string; error: string }[];
}

export interface LinkPreview {
  url: string;
  host: string;
  title: string | null;
  description: string | null;
  site_name: string | null;
  note: string | null;
}

export interface ChatRetrieval {
  passages: unknown;
  documents: unknown;
}

export interface ArtifactProgressPayload {
  event: string;
  [key: string]: unknown;
}

export interface ProjectCreateRequest {
  name?: string | null;
  kind?: string | null;
  subjectKind?: string | null;
  entity?: unknown;
  products?: unknown[] | null;
  openingRecommendation?: unknown;
}

export interface ResolveEntityRequest {
  input: string;
  domain?: string | null;
  answer?: string | null;
  selectedUuid?: string | null;
  state?: unknown;
}

/** A note as the service keeps it; made by note capture, listed on the home view. */
export interface Note {
  cuid: string;
  body: string;
  source: string;
  sourceLabel?: string | null;
  selectedText?: string | null;
  projectUuid: string;
  projectName?: string | null;
  createdAt?: string | null;
  [key: string]: unknown;
}

export interface NotesPage {
  notes?: Note[];
  [key: string]: unknown;
}

export interface NoteCreateRequest {
  projectUuid?: string | null;
  body: string;
  source: string;
  sourceLabel?: string | null;
  selectedText?: string | null;
}

export type PurchaseItem =
  | { kind: 'bundle'; planKey: string; quantity?: number | null }
  | { kind: 'agents'; quantity: number; planKey?: string | null }
  | { kind: string; planKey?: string | null; quantity?: number | null };
