import { describe, expect, it } from 'vitest';
import * as api from '../../src/lib/nativeApi';
import * as plugins from '../../src/lib/plugins';
import { installFakeBridge } from '../support/fakeBridge';

const P = 'p-uuid';
const R = 'r-uuid';
const C = 'c-cuid';

// [what the page calls, command name, argument object sent]
const WRAPPERS: Array<[string, () => unknown, string, Record<string, unknown>]> = [
  ['reportsActive', () => api.reportsActive(), 'reports_active', {}],
  ['catalogueList', () => api.catalogueList(), 'catalogue_list', {}],
  ['artifactTemplates', () => api.artifactTemplates(), 'artifact_templates', {}],
  ['notesList', () => api.notesList(), 'notes_list', {}],
  ['billingWallet', () => api.billingWallet(), 'billing_wallet', {}],
  ['billingPlans', () => api.billingPlans(), 'billing_plans', {}],
  ['billingWalletSetupIntent', () => api.billingWalletSetupIntent(), 'billing_wallet_setup_intent', {}],
  ['billingCardRemove', () => api.billingCardRemove(), 'billing_card_remove', {}],
  ['startSignIn', () => api.startSignIn(), 'start_sign_in', {}],
  ['signOut', () => api.signOut(), 'sign_out', {}],
  ['authStatus', () => api.authStatus(), 'auth_status', {}],
  ['whoami', () => api.whoami(), 'whoami', {}],
  ['userProfile', () => api.userProfile(), 'user_profile', {}],
  ['openHelp', () => api.openHelp(), 'open_help', {}],
  ['openSignUp', () => api.openSignUp(), 'open_sign_up', {}],
  ['projectProducts', () => api.projectProducts(P), 'project_products', { projectUuid: P }],
  ['projectReports', () => api.projectReports(P), 'project_reports', { projectUuid: P }],
  ['projectMonitors', () => api.projectMonitors(P), 'project_monitors', { projectUuid: P }],
  ['documentsList', () => api.documentsList(P), 'documents_list', { projectUuid: P }],
  ['projectChatHistory', () => api.projectChatHistory(P), 'project_chat_history', { projectUuid: P }],
  ['artifactsList', () => api.artifactsList(P), 'artifacts_list', { projectUuid: P }],
  ['projectRunGate', () => api.projectRunGate(P, R), 'project_run_gate', { projectUuid: P, reportUuid: R }],
  ['projectReport', () => api.projectReport(P, R), 'project_report', { projectUuid: P, reportUuid: R }],
  ['projectReportSummaryRetry', () => api.projectReportSummaryRetry(P, R), 'project_report_summary_retry', { projectUuid: P, reportUuid: R }],
  ['projectReportIndex', () => api.projectReportIndex(P, R), 'project_report_index', { projectUuid: P, reportUuid: R }],
  ['projectReportRemove', () => api.projectReportRemove(P, R), 'project_report_remove', { projectUuid: P, reportUuid: R }],
  ['projectProductRemove', () => api.projectProductRemove(P, C), 'project_product_remove', { projectUuid: P, cuid: C }],
  ['documentsGet', () => api.documentsGet(P, C), 'documents_get', { projectUuid: P, cuid: C }],
  ['documentsRemove', () => api.documentsRemove(P, C), 'documents_remove', { projectUuid: P, cuid: C }],
  ['artifactGet', () => api.artifactGet(P, C), 'artifact_get', { projectUuid: P, cuid: C }],
  ['artifactRemove', () => api.artifactRemove(P, C), 'artifact_remove', { projectUuid: P, cuid: C }],
  ['artifactGenerate', () => api.artifactGenerate(P, C), 'artifact_generate', { projectUuid: P, cuid: C }],
  ['artifactBriefHistory', () => api.artifactBriefHistory(P, C), 'artifact_brief_history', { projectUuid: P, cuid: C }],
  ['linkPreview', () => api.linkPreview('https://x.test/'), 'link_preview', { url: 'https://x.test/' }],
  ['openExternal', () => api.openExternal('https://x.test/'), 'open_external', { url: 'https://x.test/' }],
  ['projectsRemove', () => api.projectsRemove(P), 'projects_remove', { uuid: P }],
  ['noteRemove', () => api.noteRemove(C), 'note_remove', { cuid: C }],
  ['billingPurchaseIntent', () => api.billingPurchaseIntent('pro'), 'billing_purchase_intent', { planKey: 'pro' }],
  ['billingAgentsQuote', () => api.billingAgentsQuote(3), 'billing_agents_quote', { quantity: 3 }],
  ['billingAgentsPurchaseIntent', () => api.billingAgentsPurchaseIntent(3), 'billing_agents_purchase_intent', { quantity: 3 }],
  ['billingOveragePreview', () => api.billingOveragePreview(2), 'billing_overage_preview', { agentsNeeded: 2 }],
  ['billingOverageConfirm', () => api.billingOverageConfirm('pv'), 'billing_overage_confirm', { previewId: 'pv' }],
  ['billingReceipt', () => api.billingReceipt('e1'), 'billing_receipt', { entryId: 'e1' }],
  ['projectInterview', () => api.projectInterview([{ role: 'user' }], 'hi'), 'project_interview', { transcript: [{ role: 'user' }], message: 'hi' }],
  ['validateFanOutCandidate', () => api.validateFanOutCandidate(P, R, 'Acme', 'https://acme.test'), 'validate_fan_out_candidate', { projectUuid: P, reportUuid: R, name: 'Acme', url: 'https://acme.test' }],
  ['projectRunPreflight', () => api.projectRunPreflight(P, 'sku1'), 'project_run_preflight', { projectUuid: P, sku: 'sku1' }],
  ['projectReportComparableRemove', () => api.projectReportComparableRemove(P, R, 4), 'project_report_comparable_remove', { projectUuid: P, reportUuid: R, itemIndex: 4 }],
  ['projectExport', () => api.projectExport(P, 'pdf'), 'project_export', { projectUuid: P, format: 'pdf' }],
  ['documentsUpload', () => api.documentsUpload(P, ['/a.pdf']), 'documents_upload', { projectUuid: P, paths: ['/a.pdf'] }],
  ['documentsDownload', () => api.documentsDownload(P, C, 'a.pdf'), 'documents_download', { projectUuid: P, cuid: C, fileName: 'a.pdf' }],
  ['projectChat', () => api.projectChat(P, 'hello'), 'project_chat', { projectUuid: P, message: 'hello' }],
  ['artifactDownloadMarkdown', () => api.artifactDownloadMarkdown('# x', 'x.md'), 'artifact_download_markdown', { content: '# x', fileName: 'x.md' }],
  ['artifactExport', () => api.artifactExport(P, C, 'docx'), 'artifact_export', { projectUuid: P, cuid: C, format: 'docx' }],
  ['artifactBrief', () => api.artifactBrief(P, C, 'more'), 'artifact_brief', { projectUuid: P, cuid: C, message: 'more' }],
  ['noteUpdate', () => api.noteUpdate(C, 'body'), 'note_update', { cuid: C, body: 'body' }],
  // defaults and null fallbacks
  ['briefsList default', () => api.briefsList(), 'briefs_list', { limit: 50 }],
  ['briefsList given', () => api.briefsList(5), 'briefs_list', { limit: 5 }],
  ['projectsList default', () => api.projectsList(), 'projects_list', { limit: 100 }],
  ['projectsCreate bare', () => api.projectsCreate({ entity: { name: 'Acme' } }), 'projects_create', { name: null, kind: 'company', subjectKind: null, entity: { name: 'Acme' }, products: null, openingRecommendation: null }],
  ['projectsCreate full', () => api.projectsCreate({ name: 'N', kind: 'person', subjectKind: 's', entity: 1, products: ['a'], openingRecommendation: 'r' }), 'projects_create', { name: 'N', kind: 'person', subjectKind: 's', entity: 1, products: ['a'], openingRecommendation: 'r' }],
  ['resolveEntity', () => api.resolveEntity({ input: 'acme' }), 'resolve_entity', { input: 'acme', domain: null, answer: null, selectedUuid: null, state: null }],
  ['projectRun without sku', () => api.projectRun(P), 'project_run', { projectUuid: P, sku: null }],
  ['projectProductAdd', () => api.projectProductAdd(P, 'sku1'), 'project_product_add', { projectUuid: P, sku: 'sku1', prefill: null }],
  ['projectRunConfirm', () => api.projectRunConfirm(P, R, [1, 2]), 'project_run_confirm', { projectUuid: P, reportUuid: R, included: [1, 2], added: null }],
  ['projectReportExport', () => api.projectReportExport(P, R, 'md'), 'project_report_export', { projectUuid: P, reportUuid: R, format: 'md', itemIndex: null }],
  ['projectReportExport item', () => api.projectReportExport(P, R, 'md', 0), 'project_report_export', { projectUuid: P, reportUuid: R, format: 'md', itemIndex: 0 }],
  ['artifactCreate', () => api.artifactCreate(P, 'tpl'), 'artifact_create', { projectUuid: P, templateCuid: 'tpl', title: null }],
  ['noteCreate', () => api.noteCreate({ projectUuid: P, body: 'b', source: 'chat' }), 'note_create', { projectUuid: P, body: 'b', source: 'chat', sourceLabel: null, selectedText: null }],
  ['billingLedger', () => api.billingLedger('all', 20), 'billing_ledger', { filter: 'all', limit: 20, cursor: null }],
  ['billingPaySavedCard bundle', () => api.billingPaySavedCard({ kind: 'bundle', planKey: 'pro', quantity: 9 }, 'rq'), 'billing_pay_saved_card', { kind: 'bundle', planKey: 'pro', quantity: null, requestId: 'rq' }],
  ['billingPaySavedCard agents', () => api.billingPaySavedCard({ kind: 'agents', quantity: 3, planKey: 'pro' }, 'rq'), 'billing_pay_saved_card', { kind: 'agents', planKey: null, quantity: 3, requestId: 'rq' }],
  ['briefsMarkRead untitled', () => api.briefsMarkRead({ title: null, category: 'tech' }), 'briefs_mark_read', { title: 'Untitled', category: 'tech' }],
  ['briefsMarkRead full', () => api.briefsMarkRead({ title: 'T', category: 'c', url: 'u' }), 'briefs_mark_read', { title: 'T', category: 'c', url: 'u' }],
  // plugin services
  ['dialog open', () => plugins.openFileDialog({ multiple: true, filters: [api.UPLOAD_FILE_FILTER] }), 'plugin:dialog|open', { options: { multiple: true, filters: [api.UPLOAD_FILE_FILTER] } }],
  ['notification permission', () => plugins.notificationPermissionGranted(), 'plugin:notification|is_permission_granted', {}],
  ['restart', () => plugins.restartApp(), 'plugin:process|restart', {}],
  ['app version', () => plugins.appVersion(), 'plugin:app|version', {}],
  ['update check', () => plugins.checkForUpdate(), 'plugin:updater|check', {}],
  ['update download', () => plugins.downloadUpdate(3, () => {}), 'plugin:updater|download', { rid: 3, onEvent: expect.any(Number) }],
  ['update install', () => plugins.installUpdate(3), 'plugin:updater|install', { rid: 3 }],
  ['update download and install', () => plugins.downloadAndInstallUpdate(3, () => {}), 'plugin:updater|download_and_install', { rid: 3, onEvent: expect.any(Number) }],
  ['update handle close', () => plugins.closeUpdate(3), 'plugin:resources|close', { rid: 3 }],
  ['window drag', () => plugins.startWindowDragging(), 'plugin:window|start_dragging', {}],
  ['window maximize', () => plugins.toggleWindowMaximize(), 'plugin:window|internal_toggle_maximize', {}],
];

describe('command wrappers', () => {
  it.each(WRAPPERS)('%s sends its command and argument keys', (_, call, cmd, args) => {
    const bridge = installFakeBridge();
    bridge.on(cmd, null);
    call();
    expect(bridge.calls).toEqual([{ cmd, args }]);
  });

  it('covers every wrapper the page uses', () => {
    const wrappers = Object.entries(api).filter(([name, value]) => typeof value === 'function' && !name.startsWith('listen'));
    expect(wrappers).toHaveLength(68);
    const tested = new Set(WRAPPERS.map(([label]) => label.split(' ')[0]));
    expect(wrappers.map(([name]) => name).filter((name) => !tested.has(name))).toEqual([]);
  });

  it('resolves to the result and rejects with the native text unchanged', async () => {
    const bridge = installFakeBridge();
    bridge.on('billing_plans', { plans: [1] });
    bridge.on('whoami', () => Promise.reject('/v1/session returned 401 Unauthorized: {"error":"expired"}'));
    await expect(api.billingPlans()).resolves.toEqual({ plans: [1] });
    await expect(api.whoami()).rejects.toBe('/v1/session returned 401 Unauthorized: {"error":"expired"}');
  });

  it('briefsMarkRead swallows a failure', async () => {
    const bridge = installFakeBridge();
    bridge.on('briefs_mark_read', () => Promise.reject('request failed: offline'));
    expect(api.briefsMarkRead({ title: 'x' })).toBeUndefined();
    await new Promise((r) => setTimeout(r, 0)); // an unhandled rejection would fail the run here
  });

  it('rejects with a plain text when no bridge is installed', async () => {
    await expect(api.authStatus()).rejects.toBe('native bridge unavailable');
  });
});

describe('event subscriptions', () => {
  const cases: Array<[string, (cb: (...a: unknown[]) => void) => Promise<() => Promise<void>>, string, unknown, unknown[]]> = [
    ['listenAuthChanged', api.listenAuthChanged, 'auth:changed', { signedIn: true, expiresAt: 5 }, [{ signedIn: true, expiresAt: 5 }]],
    ['listenAuthError', api.listenAuthError, 'auth:error', 'sign-in declined', ['sign-in declined']],
    ['listenEntityResolveActivity', api.listenEntityResolveActivity, 'entity:resolve-activity', { step: 1 }, [{ step: 1 }]],
    ['listenDocumentUploadProgress', api.listenDocumentUploadProgress, 'document:upload-progress', { path: '/a', phase: 'put' }, [{ path: '/a', phase: 'put' }]],
    ['listenProjectChatDelta', api.listenProjectChatDelta, 'project:chat-delta', { text: 'Hel', projectUuid: P }, ['Hel']],
    ['listenProjectChatCitation', api.listenProjectChatCitation, 'project:chat-citation', { citation: { n: 1 }, x: 2 }, [{ n: 1 }]],
    ['listenProjectChatRetrieval', api.listenProjectChatRetrieval, 'project:chat-retrieval', { passages: [1], documents: [2], extra: 3 }, [{ passages: [1], documents: [2] }]],
    ['listenArtifactProgress', api.listenArtifactProgress, 'artifact:progress', { event: 'section', artifactCuid: C }, ['section', { event: 'section', artifactCuid: C }]],
  ];

  it.each(cases)('%s hands on its part of the payload and ends cleanly', async (_, subscribe, event, payload, expected) => {
    const bridge = installFakeBridge();
    const received: unknown[][] = [];
    const unsubscribe = await subscribe((...args) => received.push(args));
    bridge.emit(event, payload);
    expect(received).toEqual([expected]);
    await unsubscribe();
    bridge.emit(event, payload);
    expect(received).toHaveLength(1);
    expect(bridge.listenerCount(event)).toBe(0);
  });

  it('a refused subscription rejects', async () => {
    const bridge = installFakeBridge();
    bridge.listen = () => {
      throw new Error('listen refused');
    };
    await expect(api.listenAuthError(() => undefined)).rejects.toBe('listen refused');
  });
});

describe('call channels', () => {
  it('delivers a call’s own messages in order and settles only after the channel ends', async () => {
    const bridge = installFakeBridge();
    bridge.on('plugin:updater|download', null);
    const seen: unknown[] = [];
    let settled = false;
    const call = plugins.downloadUpdate(4, (event) => seen.push(event)).then(() => (settled = true));
    const id = bridge.calls[0].args.onEvent;
    await Promise.resolve();
    bridge.emit('channel:message', { id: Number(id) + 1, index: 0, message: 'another call' });
    bridge.emit('channel:message', { id, index: 0, message: { event: 'Finished' } });
    await new Promise((r) => setTimeout(r, 0));
    expect(settled).toBe(false);
    bridge.emit('channel:message', { id, index: 1, end: true });
    await call;
    expect(seen).toEqual([{ event: 'Finished' }]);
    expect(bridge.listenerCount('channel:message')).toBe(0);
  });

  it('a refused call settles at once and stops listening', async () => {
    const bridge = installFakeBridge();
    await expect(plugins.downloadAndInstallUpdate(1, () => {})).rejects.toBe('command plugin:updater|download_and_install not found');
    expect(bridge.listenerCount('channel:message')).toBe(0);
  });
});
