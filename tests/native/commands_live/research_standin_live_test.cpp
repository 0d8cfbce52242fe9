// The stand-in's research sample as the app meets it: finished reports whose citations point at pages
// the stand-in serves, which link_preview then reads over real HTTPS; a started run that the list
// shows as queued, and a confirmed comparison whose companies start running.

#include <gtest/gtest.h>

#include "shell/command_table.h"
#include "support/live/standin_context.h"

namespace tavlo::testing {
namespace {

constexpr const char* kProject = "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11";

// Turns an unknown command name into a failed result, so that the ASSERT on ok stops the test
// before a missing answer is read.
Result<Json> call(StandinContext& live, const char* name, const Json& args) {
    const CommandSpec* spec = find_command(name);
    if (!spec)
        return fail("no command");
    return spec->handler(CommandArgs(name, args), live.context);
}

TEST(StandinResearch, FinishedReportCitesPagesThatPreviewsRead) {
    StandinContext live;
    live.sign_in();
    auto report = call(live, "project_report", {{"projectUuid", kProject}, {"reportUuid", "r-profile-1"}});
    ASSERT_TRUE(report.ok()) << report.error();
    const std::string markdown = report->value("markdown", "");
    const std::string site = live.standin.base_url(standin::Role::Site);
    // Searching for the bracket, the parenthesis and the full address proves a complete markdown
    // link, not just a mention of the page.
    EXPECT_NE(markdown.find("](" + site + "/sources/annual-report)"), std::string::npos) << markdown;
    // The sample text must not reach the app with its {site} marker unreplaced. Dumping the whole
    // report covers every field, not only the markdown.
    EXPECT_EQ(report->dump().find("{site}"), std::string::npos);
    EXPECT_FALSE(report->contains("timeline"));
    // A missing available flag counts as false and fails the check.
    EXPECT_TRUE((*report)["entityFacts"].value("available", false));

    struct Case {
        const char* path;
        Json title;
        Json note;
    };
    // A page that can be read has a title and a null note. The withdrawn page has it the other way
    // round: the preview command still succeeds and tells of the 404 in its note.
    const Case cases[] = {
        {"/sources/annual-report", "Northwind Logistics — Annual report 2025", nullptr},
        {"/sources/q3-call", "Q3 2026 results call & transcript", nullptr},
        {"/sources/withdrawn", nullptr, "The site responded 404."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto preview = call(live, "link_preview", {{"url", site + c.path}});
        ASSERT_TRUE(preview.ok()) << preview.error();
        EXPECT_EQ((*preview)["title"], c.title);
        EXPECT_EQ((*preview)["note"], c.note);
    }
}

TEST(StandinResearch, StartedRunsAreQueuedAndConfirmedCompaniesRun) {
    StandinContext live;
    live.sign_in();
    // The focus is stored with the product here and is not repeated in the run call, so finding
    // Margins on the report later shows that the run took over the prefill.
    ASSERT_TRUE(call(live, "project_product_add",
                     {{"projectUuid", kProject}, {"sku", "peer-comparison"}, {"prefill", {{"focus", "Margins"}}}})
                    .ok());
    auto run = call(live, "project_run", {{"projectUuid", kProject}, {"sku", "peer-comparison"}});
    ASSERT_TRUE(run.ok()) << run.error();
    // The command can succeed and still carry ok as false, so both are checked before the report
    // uuid is read.
    ASSERT_TRUE((*run)["ok"].get<bool>());
    const std::string report_uuid = (*run)["products"][0]["reportUuid"];

    auto list = call(live, "project_reports", {{"projectUuid", kProject}});
    ASSERT_TRUE(list.ok()) << list.error();
    // Points into the list's own items, so list has to stay alive and unchanged while started is
    // in use.
    const Json* started = nullptr;
    for (const auto& item : (*list)["items"])
        if (item["uuid"] == report_uuid)
            started = &item;
    ASSERT_NE(started, nullptr);
    // Two fields describe the run: to the app it is running already, while the provider still has
    // it queued.
    EXPECT_EQ((*started)["status"], "running");
    EXPECT_EQ((*started)["providerStatus"], "queued");
    EXPECT_EQ((*started)["focus"], "Margins");
    EXPECT_TRUE((*started)["hasComparables"].get<bool>());
    EXPECT_FALSE(started->contains("timeline"));

    // Companies that were proposed are confirmed by name alone, while one added by hand is sent as
    // an object with its domain.
    auto confirm = call(live, "project_run_confirm",
                        {{"projectUuid", kProject},
                         {"reportUuid", report_uuid},
                         {"included", {"Fjord Freight ASA", "Baltic Cold Chain Oy"}},
                         {"added", {{{"ok", true}, {"name", "Posti"}, {"domain", "posti.example"}}}}});
    ASSERT_TRUE(confirm.ok()) << confirm.error();
    // Fetched again because the confirmation changes the stored report; the list read earlier does
    // not show it.
    auto report = call(live, "project_report", {{"projectUuid", kProject}, {"reportUuid", report_uuid}});
    ASSERT_TRUE(report.ok()) << report.error();
    std::vector<std::string> names;
    for (const auto& company : (*report)["comparables"]) {
        names.push_back(company["name"]);
        EXPECT_EQ(company["status"], "running");
    }
    // The order is part of the check: the included companies come first, in the order sent, and
    // the added one follows.
    EXPECT_EQ(names, (std::vector<std::string>{"Fjord Freight ASA", "Baltic Cold Chain Oy", "Posti"}));
}

}  // namespace
}  // namespace tavlo::testing
