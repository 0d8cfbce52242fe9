// Every plain service command once against the loopback stand-in over real HTTPS: the stand-in's
// routes accept the request the command sends and answer in the shape the page reads.

#include <gtest/gtest.h>

#include "shell/command_table.h"
#include "support/live/standin_context.h"

namespace tavlo::testing {
namespace {

// The sample project that most rows work on. It has to exist until the last row, which removes it.
constexpr const char* kProject = "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11";

// One command with its arguments and the least that its answer must contain. The check looks for a
// single key and not at its value, so a row proves the route and the outer shape, not the content.
struct Round {
    const char* command;
    Json args;
    const char* answer_key;  // a key the page reads; nullptr when the command answers null
};

// Looks the command up by name, so a row with a name that is not in the table fails with "no
// command" under its own trace.
Result<Json> call(StandinContext& live, const char* name, const Json& args) {
    const CommandSpec* spec = find_command(name);
    if (!spec)
        return fail("no command");
    return spec->handler(CommandArgs(name, args), live.context);
}

TEST(StandinRoutes, EveryCommandGetsAnAnswerOfTheReadShape) {
    // One context serves all the rows, so what a row changes is seen by those after it.
    StandinContext live;
    live.sign_in();
    // Arguments shared by the rows that need only the project, or the project and one report.
    const Json project = {{"projectUuid", kProject}};
    const Json report = {{"projectUuid", kProject}, {"reportUuid", "r-peers-1"}};
    // The order matters because removals are real. The rows on report r-peers-1 come before
    // project_report_remove, those on art-memo-1 before artifact_remove, the saved-card payment
    // before billing_card_remove, and the project itself goes last. A new row that needs one of
    // these records has to stand above its removal.
    const Round rounds[] = {
        {"projects_list", Json::object(), "items"},
        {"projects_get", {{"uuid", kProject}}, "project"},
        {"projects_create", {{"name", "Fjord Freight"}}, "project"},
        {"project_monitors", project, "items"},
        {"project_interview", {{"transcript", Json::array()}, {"message", "Northwind"}}, "transcript"},
        {"watchlist_list", {{"limit", 1}}, "items"},
        {"watchlist_get", {{"uuid", "w-01"}}, "item"},
        {"watchlist_add", {{"item", {{"name", "Baltic Cold Chain Oy"}}}}, "item"},
        {"watchlist_remove", {{"uuid", "w-02"}}, nullptr},
        {"watchlist_resolve", {{"name", "Northwind"}}, "matches"},
        {"catalogue_list", Json::object(), "products"},
        {"project_products", project, "products"},
        {"project_product_add", {{"projectUuid", kProject}, {"sku", "company-profile"}}, "product"},
        {"project_product_remove", {{"projectUuid", kProject}, {"cuid", "pp-3"}}, nullptr},
        {"project_run_preflight", {{"projectUuid", kProject}, {"sku", "peer-comparison"}}, "fields"},
        {"project_run", {{"projectUuid", kProject}, {"sku", "credit-analyst"}}, "ok"},
        {"project_run_gate", report, "candidates"},
        {"validate_fan_out_candidate",
         {{"projectUuid", kProject}, {"reportUuid", "r-peers-1"}, {"name", "Posti"}, {"url", "https://posti.example/en"}},
         "domain"},
        {"project_run_confirm", {{"projectUuid", kProject}, {"reportUuid", "r-peers-1"}, {"included", {"Fjord Freight ASA"}}}, "ok"},
        {"reports_active", Json::object(), "items"},
        {"project_reports", project, "items"},
        {"project_report", report, "comparables"},
        {"project_report_summary_retry", report, nullptr},
        {"project_report_comparable_remove", {{"projectUuid", kProject}, {"reportUuid", "r-peers-1"}, {"itemIndex", 0}}, nullptr},
        {"project_report_index", report, nullptr},
        {"research_list", Json::object(), "items"},
        {"research_get", {{"reportUuid", "r-profile-1"}}, "report"},
        {"project_report_remove", report, nullptr},
        {"project_chat_history", project, "turns"},
        {"documents_list", project, "documents"},
        {"documents_get", {{"projectUuid", kProject}, {"cuid", "doc-q3"}}, "document"},
        {"documents_remove", {{"projectUuid", kProject}, {"cuid", "doc-bad"}}, nullptr},
        {"artifact_templates", Json::object(), "templates"},
        {"artifacts_list", project, "artifacts"},
        {"artifact_get", {{"projectUuid", kProject}, {"cuid", "art-memo-1"}}, "artifact"},
        {"artifact_create", {{"projectUuid", kProject}, {"templateCuid", "tpl-brief"}}, "artifact"},
        {"artifact_rename", {{"projectUuid", kProject}, {"cuid", "art-memo-1"}, {"title", "Memo"}}, "artifact"},
        {"artifact_brief", {{"projectUuid", kProject}, {"cuid", "art-memo-1"}, {"message", "For the committee"}}, "suggestions"},
        {"artifact_brief_history", {{"projectUuid", kProject}, {"cuid", "art-memo-1"}}, "turns"},
        {"artifact_remove", {{"projectUuid", kProject}, {"cuid", "art-memo-1"}}, "removed"},
        {"notes_list", Json::object(), "notes"},
        {"note_create", {{"projectUuid", kProject}, {"body", "Check margins"}, {"source", "chat"}}, "note"},
        {"note_update", {{"cuid", "note-1"}, {"body", "Edited"}}, "note"},
        {"note_remove", {{"cuid", "note-2"}}, nullptr},
        {"briefs_list", {{"limit", 2}}, "items"},
        {"briefs_mark_read", {{"title", "Rate decision preview"}}, nullptr},
        {"billing_wallet", Json::object(), "balance"},
        {"billing_plans", Json::object(), "plans"},
        {"billing_ledger", {{"filter", "purchases"}, {"limit", 25}}, "entries"},
        {"billing_receipt", {{"entryId", "le-04"}}, "url"},
        {"billing_wallet_setup_intent", Json::object(), "clientSecret"},
        {"billing_purchase_intent", {{"planKey", "research"}}, "clientSecret"},
        {"billing_agents_quote", {{"quantity", 12}}, "totalCents"},
        {"billing_agents_purchase_intent", {{"quantity", 3}}, "clientSecret"},
        {"billing_pay_saved_card", {{"kind", "agents"}, {"quantity", 3}, {"requestId", "req-1"}}, "status"},
        {"billing_overage_preview", {{"agentsNeeded", 2}}, "previewId"},
        {"billing_card_remove", Json::object(), nullptr},
        {"projects_remove", {{"uuid", kProject}}, nullptr},
    };
    for (const auto& round : rounds) {
        // The trace names the command in a failure message, as all rows share the same assertion
        // lines.
        SCOPED_TRACE(round.command);
        auto result = call(live, round.command, round.args);
        // Stops the whole test at the first command that fails, since later rows may build on what
        // this one should have done. The shape checks below only record a failure and let the loop
        // go on.
        ASSERT_TRUE(result.ok()) << result.error();
        // A command with a key must answer an object that contains it. One without a key must
        // answer JSON null, so an unexpected object fails as well.
        if (round.answer_key)
            EXPECT_TRUE(result->is_object() && result->contains(round.answer_key)) << result->dump();
        else
            EXPECT_TRUE(result->is_null()) << result->dump();
    }
}

// Covers the other side of the table above: the route exists and the request is well formed, but
// the record does not.
TEST(StandinRoutes, MissingRecordsAnswerTheServiceNotFound) {
    StandinContext live;
    live.sign_in();
    // No artifact has the cuid gone, while the project is a real one, so the artifact is what is
    // missing.
    auto result = call(live, "artifact_get", {{"projectUuid", kProject}, {"cuid", "gone"}});
    ASSERT_FALSE(result.ok());
    // The text must start with the path and status, which rfind from position 0 checks. What
    // follows the colon comes from the response body and is not compared word for word.
    EXPECT_EQ(result.error().rfind("/v1/artifacts/get returned 404 Not Found: ", 0), 0u) << result.error();
    // The service's own error code has to be in the text, which tells its answer for a missing
    // record from a plain 404 for an unknown path.
    EXPECT_NE(result.error().find("NOT_FOUND"), std::string::npos);
}

}  // namespace
}  // namespace tavlo::testing
