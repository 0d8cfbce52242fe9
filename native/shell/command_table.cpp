/*
 * Ties each command name to its handler and to the way it is to be run, and finds an entry by
 * name. The rows are constants built at compile time, so they need no registration step, and both
 * functions only read the one array, which lets them be called from different threads without a
 * lock. No handler is run here: the caller receives the entry and has to honour its dispatch value
 * itself. The first five session rows are Sync and all later rows are Async, including
 * user_profile and whoami in that same section. A handler has to match the CommandHandler
 * signature exactly in its arguments, or its row does not compile.
 */
#include "shell/command_table.h"

#include "api/transfer_commands.h"
#include "auth/session_commands.h"
#include "commands/billing.h"
#include "commands/notes.h"
#include "commands/projects.h"
#include "commands/research.h"
#include "commands/workspace.h"

namespace tavlo {

namespace {

// Add a feature's commands next to the others of its feature; keep the sections in this order.
constexpr CommandSpec kCommands[] = {
    // Session (native/auth)
    {"open_sign_up", Dispatch::Sync, open_sign_up},
    {"open_help", Dispatch::Sync, open_help},
    {"auth_status", Dispatch::Sync, auth_status},
    {"sign_out", Dispatch::Sync, sign_out},
    {"start_sign_in", Dispatch::Sync, start_sign_in},
    {"user_profile", Dispatch::Async, user_profile},
    {"whoami", Dispatch::Async, whoami},
    // File transfers and links (native/api)
    {"documents_upload", Dispatch::Async, documents_upload},
    {"open_external", Dispatch::Async, open_external},
    {"project_export", Dispatch::Async, project_export},
    {"project_report_export", Dispatch::Async, project_report_export},
    {"artifact_export", Dispatch::Async, artifact_export},
    {"artifact_download_markdown", Dispatch::Async, artifact_download_markdown},
    {"documents_download", Dispatch::Async, documents_download},
    {"link_preview", Dispatch::Async, link_preview},
    // Projects, intake, watchlist (native/commands/projects)
    {"projects_list", Dispatch::Async, projects_list},
    {"projects_get", Dispatch::Async, projects_get},
    {"projects_create", Dispatch::Async, projects_create},
    {"projects_remove", Dispatch::Async, projects_remove},
    {"project_monitors", Dispatch::Async, project_monitors},
    {"project_interview", Dispatch::Async, project_interview},
    {"resolve_entity", Dispatch::Async, resolve_entity},
    {"watchlist_list", Dispatch::Async, watchlist_list},
    {"watchlist_get", Dispatch::Async, watchlist_get},
    {"watchlist_add", Dispatch::Async, watchlist_add},
    {"watchlist_remove", Dispatch::Async, watchlist_remove},
    {"watchlist_resolve", Dispatch::Async, watchlist_resolve},
    // Research runs and reports (native/commands/research)
    {"catalogue_list", Dispatch::Async, catalogue_list},
    {"project_products", Dispatch::Async, project_products},
    {"project_product_add", Dispatch::Async, project_product_add},
    {"project_product_remove", Dispatch::Async, project_product_remove},
    {"project_run_preflight", Dispatch::Async, project_run_preflight},
    {"project_run", Dispatch::Async, project_run},
    {"project_run_gate", Dispatch::Async, project_run_gate},
    {"validate_fan_out_candidate", Dispatch::Async, validate_fan_out_candidate},
    {"project_run_confirm", Dispatch::Async, project_run_confirm},
    {"reports_active", Dispatch::Async, reports_active},
    {"project_reports", Dispatch::Async, project_reports},
    {"project_report", Dispatch::Async, project_report},
    {"project_report_summary_retry", Dispatch::Async, project_report_summary_retry},
    {"project_report_comparable_remove", Dispatch::Async, project_report_comparable_remove},
    {"project_report_remove", Dispatch::Async, project_report_remove},
    {"project_report_index", Dispatch::Async, project_report_index},
    {"research_list", Dispatch::Async, research_list},
    {"research_get", Dispatch::Async, research_get},
    // Workspace: chat, documents, artifacts (native/commands/workspace)
    {"project_chat", Dispatch::Async, project_chat},
    {"project_chat_history", Dispatch::Async, project_chat_history},
    {"documents_list", Dispatch::Async, documents_list},
    {"documents_get", Dispatch::Async, documents_get},
    {"documents_remove", Dispatch::Async, documents_remove},
    {"artifact_templates", Dispatch::Async, artifact_templates},
    {"artifacts_list", Dispatch::Async, artifacts_list},
    {"artifact_get", Dispatch::Async, artifact_get},
    {"artifact_create", Dispatch::Async, artifact_create},
    {"artifact_rename", Dispatch::Async, artifact_rename},
    {"artifact_remove", Dispatch::Async, artifact_remove},
    {"artifact_brief", Dispatch::Async, artifact_brief},
    {"artifact_brief_history", Dispatch::Async, artifact_brief_history},
    {"artifact_generate", Dispatch::Async, artifact_generate},
    // Notes and briefs (native/commands/notes)
    {"notes_list", Dispatch::Async, notes_list},
    {"note_create", Dispatch::Async, note_create},
    {"note_update", Dispatch::Async, note_update},
    {"note_remove", Dispatch::Async, note_remove},
    {"briefs_list", Dispatch::Async, briefs_list},
    {"briefs_mark_read", Dispatch::Async, briefs_mark_read},
    // Billing (native/commands/billing)
    {"billing_wallet", Dispatch::Async, billing_wallet},
    {"billing_plans", Dispatch::Async, billing_plans},
    {"billing_ledger", Dispatch::Async, billing_ledger},
    {"billing_receipt", Dispatch::Async, billing_receipt},
    {"billing_card_remove", Dispatch::Async, billing_card_remove},
    {"billing_wallet_setup_intent", Dispatch::Async, billing_wallet_setup_intent},
    {"billing_purchase_intent", Dispatch::Async, billing_purchase_intent},
    {"billing_agents_quote", Dispatch::Async, billing_agents_quote},
    {"billing_agents_purchase_intent", Dispatch::Async, billing_agents_purchase_intent},
    {"billing_pay_saved_card", Dispatch::Async, billing_pay_saved_card},
    {"billing_overage_preview", Dispatch::Async, billing_overage_preview},
    {"billing_overage_confirm", Dispatch::Async, billing_overage_confirm},
};

}  // namespace

// The span views the array itself and copies nothing. The array has static storage, so the span
// and pointers to its entries stay valid until the program ends, and a caller may keep them.
// Entries come in the order written above, and a row with a null handler would be included here
// although find_command passes over it.
std::span<const CommandSpec> command_table() { return kCommands; }

// Scans from the top and returns the first match, so if a name were listed twice the later row
// would never be reached. For "whoami" it passes the five Sync rows and user_profile, then returns
// the seventh entry. The cost grows with the table, but a lookup allocates nothing. The name is
// only read during the call, so it may view a temporary buffer, while the returned pointer refers
// to the table and outlives it.
const CommandSpec* find_command(std::string_view name) {
    // Has to bind by reference: with a copy, the address returned below would point to a loop
    // variable that is gone once the function returns.
    for (const auto& spec : kCommands) {
        // The handler test comes first, so a returned entry can be called without another null
        // check. Names are compared over their full length: "project_run" does not stop at
        // "project_run_preflight", which stands before it, and needs no terminating zero.
        if (spec.handler && spec.name == name)
            return &spec;
    }
    // Reached for an unknown name, for an empty one, since no row has an empty name, and for a
    // different spelling such as "Whoami". Callers have to test for null before they read dispatch
    // or handler.
    return nullptr;
}

}  // namespace tavlo
