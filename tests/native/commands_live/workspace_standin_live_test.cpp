// The workspace's sample service as the demo uses it: uploads start out being summarised, and a
// document written section by section reads as written once its stream has ended. The stand-in's
// own bookkeeping never reaches the page.

#include <gtest/gtest.h>

#include "native/transfers/transfers_test_support.h"
#include "shell/command_table.h"
#include "support/live/standin_context.h"

namespace tavlo::testing {
namespace {

constexpr const char* kProject = "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11";

Result<Json> run(StandinContext& live, std::string_view name, Json args) {
    const CommandSpec* spec = find_command(name);
    if (!spec)
        return fail("no command " + std::string(name));
    return spec->handler(CommandArgs(std::string(name), std::move(args)), live.context);
}

bool has_private_keys(const Json& record) {
    for (auto it = record.begin(); it != record.end(); ++it)
        if (it.key().starts_with("_"))
            return true;
    return false;
}

TEST(WorkspaceStandin, AnUploadIsBeingSummarisedAtFirst) {
    StandinContext live;
    live.sign_in();
    TempFolder folder;
    const std::string path = folder.write("minutes.txt", "Board minutes");
    auto uploaded = run(live, "documents_upload", {{"projectUuid", kProject}, {"paths", {path}}});
    ASSERT_TRUE(uploaded.ok()) << uploaded.error();
    ASSERT_EQ(uploaded->at("uploaded").size(), 1u) << *uploaded;
    EXPECT_FALSE(has_private_keys(uploaded->at("uploaded")[0]));

    auto listed = run(live, "documents_list", {{"projectUuid", kProject}});
    ASSERT_TRUE(listed.ok()) << listed.error();
    const Json* document = nullptr;
    for (const auto& entry : listed->at("documents")) {
        EXPECT_FALSE(has_private_keys(entry)) << entry;
        if (entry["name"] == "minutes.txt")
            document = &entry;
    }
    ASSERT_NE(document, nullptr) << *listed;
    EXPECT_EQ((*document)["processingStatus"], "in_progress");
    EXPECT_EQ((*document)["fileSize"], 13);
    EXPECT_FALSE(document->contains("indexedAt"));
}

TEST(WorkspaceStandin, AWrittenDocumentStreamsItsSectionsInOrderAndReadsAsWritten) {
    StandinContext live;
    live.sign_in();
    auto created = run(live, "artifact_create", {{"projectUuid", kProject}, {"templateCuid", "tpl-brief"}});
    ASSERT_TRUE(created.ok()) << created.error();
    const std::string cuid = created->at("artifact")["cuid"].get<std::string>();

    auto written = run(live, "artifact_generate", {{"projectUuid", kProject}, {"cuid", cuid}});
    ASSERT_TRUE(written.ok()) << written.error();
    std::vector<std::string> order;
    for (const auto& event : live.app.events_named("artifact:progress"))
        if (event.payload["event"] != "delta")
            order.push_back(event.payload["event"].get<std::string>() + " " + event.payload["key"].get<std::string>());
    EXPECT_EQ(order, (std::vector<std::string>{"section overview", "section-done overview", "section outlook",
                                               "section-done outlook"}));

    auto artifact = run(live, "artifact_get", {{"projectUuid", kProject}, {"cuid", cuid}});
    ASSERT_TRUE(artifact.ok()) << artifact.error();
    const Json& record = artifact->at("artifact");
    EXPECT_FALSE(has_private_keys(record)) << record;
    EXPECT_EQ(record["status"], "complete");
    for (const auto& section : record["sections"]) {
        EXPECT_EQ(section["status"], "done");
        EXPECT_TRUE(section["markdown"].is_string());
    }
}

}  // namespace
}  // namespace tavlo::testing
