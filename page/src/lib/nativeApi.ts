// The typed command and event layer: one wrapper per native command the page
// uses, one subscription per native event. Names, argument keys, defaults and
// null fallbacks of the native contract live here and nowhere else. Wrappers do
// nothing beyond building the argument object: no caching, retry or rewording.
import { invoke, listen } from './bridge';
import type {
  ArtifactProgressPayload,
  AuthStatus,
  BriefItem,
  BriefsPage,
  ChatRetrieval,
  LinkPreview,
  Note,
  NoteCreateRequest,
  NotesPage,
  ProjectCreateRequest,
  ProjectsPage,
  PurchaseItem,
  ResolveEntityRequest,
  SessionInfo,
  UploadProgress,
  UploadResult,
  UserProfile,
} from './types';

type Unsubscribe = () => Promise<void>;
type Id = string;

/** A missing optional value goes out as JSON null. */
const orNull = <T>(value: T | null | undefined): T | null => (value === undefined || value === null ? null : value);

/** Filter the upload panel hands to the open-file dialog. */
export const UPLOAD_FILE_FILTER = {
  name: 'PDF, Word, Excel, PowerPoint, TXT, CSV',
  extensions: ['pdf', 'docx', 'xls', 'xlsx', 'pptx', 'txt', 'csv'],
};

// ---- session -------------------------------------------------------------
export const startSignIn = () => invoke<null>('start_sign_in', {});
export const signOut = () => invoke<null>('sign_out', {});
export const authStatus = () => invoke<AuthStatus>('auth_status', {});
export const whoami = () => invoke<SessionInfo>('whoami', {});
export const userProfile = () => invoke<UserProfile>('user_profile', {});
export const openHelp = () => invoke<null>('open_help', {});
export const openSignUp = () => invoke<null>('open_sign_up', {});

// ---- links ---------------------------------------------------------------
export const linkPreview = (url: string) => invoke<LinkPreview>('link_preview', { url });
export const openExternal = (url: string) => invoke<null>('open_external', { url });

// ---- projects and intake ---------------------------------------------------
export const projectsList = (limit = 100) => invoke<ProjectsPage>('projects_list', { limit });
export const projectsRemove = (uuid: Id) => invoke('projects_remove', { uuid });
export const projectsCreate = (request: ProjectCreateRequest) =>
  invoke('projects_create', {
    name: orNull(request.name),
    kind: request.kind ?? 'company',
    subjectKind: orNull(request.subjectKind),
    entity: request.entity,
    products: orNull(request.products),
    openingRecommendation: orNull(request.openingRecommendation),
  });
export const projectInterview = (transcript: unknown, message: string) =>
  invoke('project_interview', { transcript, message });
export const resolveEntity = (request: ResolveEntityRequest) =>
  invoke('resolve_entity', {
    input: request.input,
    domain: orNull(request.domain),
    answer: orNull(request.answer),
    selectedUuid: orNull(request.selectedUuid),
    state: orNull(request.state),
  });
export const projectMonitors = (projectUuid: Id) => invoke('project_monitors', { projectUuid });
export const projectExport = (projectUuid: Id, format: string) =>
  invoke<string | null>('project_export', { projectUuid, format });

// ---- research runs and reports -------------------------------------------
export const reportsActive = () => invoke('reports_active', {});
export const catalogueList = () => invoke('catalogue_list', {});
export const projectProducts = (projectUuid: Id) => invoke('project_products', { projectUuid });
export const projectProductAdd = (projectUuid: Id, sku: string, prefill?: unknown) =>
  invoke('project_product_add', { projectUuid, sku, prefill: orNull(prefill) });
export const projectProductRemove = (projectUuid: Id, cuid: Id) =>
  invoke('project_product_remove', { projectUuid, cuid });
export const projectRunPreflight = (projectUuid: Id, sku: string) =>
  invoke('project_run_preflight', { projectUuid, sku });
export const projectRun = (projectUuid: Id, sku?: string | null) =>
  invoke('project_run', { projectUuid, sku: orNull(sku) });
export const projectRunGate = (projectUuid: Id, reportUuid: Id) =>
  invoke('project_run_gate', { projectUuid, reportUuid });
export const validateFanOutCandidate = (projectUuid: Id, reportUuid: Id, name: string, url: string) =>
  invoke('validate_fan_out_candidate', { projectUuid, reportUuid, name, url });
export const projectRunConfirm = (projectUuid: Id, reportUuid: Id, included: unknown, added?: unknown) =>
  invoke('project_run_confirm', { projectUuid, reportUuid, included, added: orNull(added) });
export const projectReports = (projectUuid: Id) => invoke('project_reports', { projectUuid });
export const projectReport = (projectUuid: Id, reportUuid: Id) =>
  invoke('project_report', { projectUuid, reportUuid });
export const projectReportSummaryRetry = (projectUuid: Id, reportUuid: Id) =>
  invoke('project_report_summary_retry', { projectUuid, reportUuid });
export const projectReportIndex = (projectUuid: Id, reportUuid: Id) =>
  invoke('project_report_index', { projectUuid, reportUuid });
export const projectReportRemove = (projectUuid: Id, reportUuid: Id) =>
  invoke('project_report_remove', { projectUuid, reportUuid });
export const projectReportComparableRemove = (projectUuid: Id, reportUuid: Id, itemIndex: number) =>
  invoke('project_report_comparable_remove', { projectUuid, reportUuid, itemIndex });
export const projectReportExport = (projectUuid: Id, reportUuid: Id, format: string, itemIndex?: number | null) =>
  invoke<string | null>('project_report_export', { projectUuid, reportUuid, format, itemIndex: orNull(itemIndex) });

// ---- workspace: chat, documents, artifacts -------------------------------
export const projectChat = (projectUuid: Id, message: string) => invoke('project_chat', { projectUuid, message });
export const projectChatHistory = (projectUuid: Id) => invoke('project_chat_history', { projectUuid });
export const documentsList = (projectUuid: Id) => invoke('documents_list', { projectUuid });
export const documentsGet = (projectUuid: Id, cuid: Id) => invoke('documents_get', { projectUuid, cuid });
export const documentsRemove = (projectUuid: Id, cuid: Id) => invoke('documents_remove', { projectUuid, cuid });
export const documentsUpload = (projectUuid: Id, paths: string[]) =>
  invoke<UploadResult>('documents_upload', { projectUuid, paths });
export const documentsDownload = (projectUuid: Id, cuid: Id, fileName: string) =>
  invoke<string | null>('documents_download', { projectUuid, cuid, fileName });
export const artifactTemplates = () => invoke('artifact_templates', {});
export const artifactsList = (projectUuid: Id) => invoke('artifacts_list', { projectUuid });
export const artifactGet = (projectUuid: Id, cuid: Id) => invoke('artifact_get', { projectUuid, cuid });
export const artifactCreate = (projectUuid: Id, templateCuid: Id) =>
  invoke('artifact_create', { projectUuid, templateCuid, title: null });
export const artifactRemove = (projectUuid: Id, cuid: Id) => invoke('artifact_remove', { projectUuid, cuid });
export const artifactGenerate = (projectUuid: Id, cuid: Id) => invoke('artifact_generate', { projectUuid, cuid });
export const artifactBrief = (projectUuid: Id, cuid: Id, message: string) =>
  invoke('artifact_brief', { projectUuid, cuid, message });
export const artifactBriefHistory = (projectUuid: Id, cuid: Id) =>
  invoke('artifact_brief_history', { projectUuid, cuid });
export const artifactExport = (projectUuid: Id, cuid: Id, format: string) =>
  invoke<string | null>('artifact_export', { projectUuid, cuid, format });
export const artifactDownloadMarkdown = (content: string, fileName: string) =>
  invoke<string | null>('artifact_download_markdown', { content, fileName });

// ---- notes and daily brief -----------------------------------------------
export const notesList = () => invoke<NotesPage>('notes_list', {});
export const noteCreate = (request: NoteCreateRequest) =>
  invoke('note_create', {
    projectUuid: request.projectUuid,
    body: request.body,
    source: request.source,
    sourceLabel: orNull(request.sourceLabel),
    selectedText: orNull(request.selectedText),
  });
export const noteUpdate = (cuid: Id, body: string) => invoke<{ note?: Note }>('note_update', { cuid, body });
export const noteRemove = (cuid: Id) => invoke('note_remove', { cuid });
export const briefsList = (limit = 50) => invoke<BriefsPage>('briefs_list', { limit });
/** Fire and forget: the caller learns nothing, a failure is dropped. */
export function briefsMarkRead(item: BriefItem): void {
  const args: Record<string, unknown> = { title: item.title || 'Untitled' };
  if (item.category !== undefined && item.category !== null) args.category = item.category;
  if (item.url !== undefined && item.url !== null) args.url = item.url;
  invoke('briefs_mark_read', args).catch(() => undefined);
}

// ---- billing ---------------------------------------------------------------
export const billingWallet = () => invoke('billing_wallet', {});
export const billingPlans = () => invoke('billing_plans', {});
export const billingWalletSetupIntent = () => invoke('billing_wallet_setup_intent', {});
export const billingCardRemove = () => invoke('billing_card_remove', {});
export const billingPurchaseIntent = (planKey: string) => invoke('billing_purchase_intent', { planKey });
export const billingAgentsQuote = (quantity: number) => invoke('billing_agents_quote', { quantity });
export const billingAgentsPurchaseIntent = (quantity: number) =>
  invoke('billing_agents_purchase_intent', { quantity });
export const billingOveragePreview = (agentsNeeded: number) => invoke('billing_overage_preview', { agentsNeeded });
export const billingOverageConfirm = (previewId: string) => invoke('billing_overage_confirm', { previewId });
export const billingReceipt = (entryId: string) => invoke('billing_receipt', { entryId });
export const billingLedger = (filter: string, limit: number, cursor?: string | null) =>
  invoke('billing_ledger', { filter, limit, cursor: orNull(cursor) });
export const billingPaySavedCard = (purchase: PurchaseItem, requestId: string) =>
  invoke('billing_pay_saved_card', {
    kind: purchase.kind,
    planKey: purchase.kind === 'bundle' ? orNull(purchase.planKey) : null,
    quantity: purchase.kind === 'agents' ? orNull(purchase.quantity) : null,
    requestId,
  });

// ---- events ----------------------------------------------------------------
const member = (payload: unknown, key: string): unknown =>
  payload !== null && typeof payload === 'object' ? (payload as Record<string, unknown>)[key] : undefined;

export const listenAuthChanged = (callback: (status: AuthStatus) => void): Promise<Unsubscribe> =>
  listen('auth:changed', (payload) => callback(payload as AuthStatus));
export const listenAuthError = (callback: (message: string) => void): Promise<Unsubscribe> =>
  listen('auth:error', (payload) => callback(payload as string));
/** Once per run: the session is kept in memory only (the desktop has no keyring service). */
export const listenAuthNotice = (callback: (message: string) => void): Promise<Unsubscribe> =>
  listen('auth:notice', (payload) => callback(payload as string));
export const listenEntityResolveActivity = (callback: (activity: unknown) => void): Promise<Unsubscribe> =>
  listen('entity:resolve-activity', callback);
export const listenDocumentUploadProgress = (callback: (progress: UploadProgress) => void): Promise<Unsubscribe> =>
  listen('document:upload-progress', (payload) => callback(payload as UploadProgress));
export const listenProjectChatDelta = (callback: (text: string) => void): Promise<Unsubscribe> =>
  listen('project:chat-delta', (payload) => callback(member(payload, 'text') as string));
export const listenProjectChatCitation = (callback: (citation: unknown) => void): Promise<Unsubscribe> =>
  listen('project:chat-citation', (payload) => callback(member(payload, 'citation')));
export const listenProjectChatRetrieval = (callback: (retrieval: ChatRetrieval) => void): Promise<Unsubscribe> =>
  listen('project:chat-retrieval', (payload) =>
    callback({ passages: member(payload, 'passages'), documents: member(payload, 'documents') }),
  );
export const listenArtifactProgress = (
  callback: (event: string, payload: ArtifactProgressPayload) => void,
): Promise<Unsubscribe> =>
  listen('artifact:progress', (payload) =>
    callback(member(payload, 'event') as string, payload as ArtifactProgressPayload),
  );
