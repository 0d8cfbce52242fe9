// Records of the workspace as the page reads them from the service's JSON.

export interface ChatCitation {
  documentCuid?: string | null;
  title: string;
  citedText: string;
}

export interface RecommendedProduct {
  sku: string;
  name: string;
  focus?: string | null;
}

export interface SuggestedDocumentInfo {
  templateSku: string;
  templateName: string;
  context: string;
}

export interface ChatTurn {
  cuid: string;
  role: 'user' | 'assistant' | string;
  content: string;
  citations?: ChatCitation[] | null;
  errorMessage?: string | null;
  createdAt?: string | null;
  recommendedProducts?: RecommendedProduct[] | null;
  suggestedDocument?: SuggestedDocumentInfo | null;
  model?: string | null;
  retrievedCount?: number | null;
}

export interface PendingAnswer {
  text: string;
  citations: ChatCitation[];
  retrieval: number | null;
}

export interface ChatSource {
  documentCuid: string | null | undefined;
  title: string;
  passages: string[];
}

export interface ProjectProduct {
  cuid: string;
  sku: string;
  name: string;
  why?: string | null;
  status: string;
  reportUuid?: string | null;
}

export interface ReportItem {
  uuid: string;
  sku: string;
  name: string;
  status: string;
  providerStatus?: string | null;
  hasComparables?: boolean;
  summaryStatus?: string | null;
  indexState?: string | null;
}

export interface UploadedDocument {
  cuid: string;
  name: string;
  displayName?: string | null;
  status?: string | null;
  processingStatus?: string | null;
  processingError?: string | null;
  indexedAt?: string | null;
  createdAt?: string | null;
  uploadedBy?: string | null;
  fileSize?: number | null;
  mimeType?: string | null;
  summary?: string | null;
}

export interface ArtifactTemplate {
  cuid: string;
  sku: string;
  name: string;
  description?: string | null;
  sections?: { key: string; title: string }[] | null;
}

export interface ArtifactSection {
  key: string;
  title: string;
  status?: string | null;
  markdown?: string | null;
  errorMessage?: string | null;
  gapNote?: string | null;
  citations?: { title?: string | null }[] | null;
}

export interface Artifact {
  cuid: string;
  title: string;
  status: string;
  failureReason?: string | null;
  generatedAt?: string | null;
  markdown?: string | null;
  showCitations?: boolean;
  sections?: ArtifactSection[] | null;
}

export interface BriefingTurn {
  cuid: string;
  role: string;
  content: string;
  createdAt?: string | null;
}

export interface BriefingSuggestion {
  sku: string;
  name: string;
  why: string;
  orderable: boolean;
  blockedReason?: string | null;
}

export interface BriefingReply {
  complete: boolean;
  sections?: unknown[] | null;
  suggestions?: BriefingSuggestion[] | null;
}
