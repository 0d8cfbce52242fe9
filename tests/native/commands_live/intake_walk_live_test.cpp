// The stand-in's intake, walked through the real commands as scripts/run.sh uses it: the interview
// reaches a plan, the resolution streams its steps and ends in candidates, a question, a resolved
// company or a name found nowhere, and the local icon service answers.

#include <gtest/gtest.h>

#include "shell/command_table.h"
#include "support/live/standin_context.h"

namespace tavlo::testing {
namespace {

using standin::Role;

struct IntakeWalk : ::testing::Test {
    StandinContext live;

    void SetUp() override { live.sign_in(); }

    // A failed command marks the test as failed but does not stop it, because a function that
    // returns a value cannot use ASSERT. The caller then receives a null Json, and the checks on
    // its keys fail too.
    Json call(std::string_view name, Json args) {
        const CommandSpec* spec = find_command(name);
        EXPECT_NE(spec, nullptr);
        auto result = spec->handler(CommandArgs(std::string(name), std::move(args)), live.context);
        EXPECT_TRUE(result.ok()) << result.error();
        return result.ok() ? *result : Json();
    }
};

TEST_F(IntakeWalk, InterviewAsksTwiceAboutACompanyThenPlans) {
    // The interview's progress travels in the transcript: each answer returns it and the next call
    // must send it back. Starting over with an empty array would ask the first question again.
    Json first = call("project_interview", {{"transcript", Json::array()}, {"message", "We need a new logistics partner"}});
    EXPECT_EQ(first["kind"], "question");
    // The opening message names no company, so there is no subject yet.
    EXPECT_TRUE(first["subjectName"].is_null());

    Json second = call("project_interview", {{"transcript", first["transcript"]}, {"message", "Northwind, the Swedish one"}});
    EXPECT_EQ(second["kind"], "question");
    EXPECT_EQ(second["subjectKind"], "company");
    // Only the name is taken from "Northwind, the Swedish one"; the description after the comma is
    // left out.
    EXPECT_EQ(second["subjectName"], "Northwind");

    Json plan = call("project_interview",
                     {{"transcript", second["transcript"]}, {"message", "A general overview \u2014 the basics of the business."}});
    EXPECT_EQ(plan["kind"], "plan");
    EXPECT_EQ(plan["subjectName"], "Northwind");
    EXPECT_GE(plan["recommendations"].size(), 1u);
    // Lines are plain strings, the form in which the caller passes them back.
    for (const auto& line : plan["transcript"])
        EXPECT_TRUE(line.is_string());
}

TEST_F(IntakeWalk, AMarketBecomesAResearchBrief) {
    Json first = call("project_interview", {{"transcript", Json::array()}, {"message", "Hello"}});
    // A market needs one question fewer than a company: the second message already leads to the
    // plan.
    Json plan = call("project_interview", {{"transcript", first["transcript"]}, {"message", "The European battery recycling market"}});
    EXPECT_EQ(plan["kind"], "plan");
    EXPECT_EQ(plan["subjectKind"], "topic");
}

TEST_F(IntakeWalk, ResolutionOffersCandidatesThenResolvesThePick) {
    // The bare name fits three companies, so the answer is a choice and not an error.
    Json ambiguous = call("resolve_entity", {{"input", "Northwind"}});
    ASSERT_EQ(ambiguous["status"], "ambiguous");
    ASSERT_EQ(ambiguous["candidates"].size(), 3u);
    // One activity event was streamed for each step in the trace. This has to be checked before
    // the second lookup, which would add its own events to the same list.
    EXPECT_EQ(live.app.events_named("entity:resolve-activity").size(), ambiguous["trace"].size());

    const Json& pick = ambiguous["candidates"][0];
    // The pick is sent with its website, name and uuid, together with the state from the first
    // answer, which ties this call to the earlier lookup.
    Json resolved = call("resolve_entity", {{"input", "Northwind"}, {"domain", pick["website"]}, {"answer", pick["name"]},
                                            {"selectedUuid", pick["uuid"]}, {"state", ambiguous["state"]}});
    ASSERT_EQ(resolved["status"], "resolved");
    EXPECT_EQ(resolved["candidate"]["fields"]["legalEntityName"]["value"], pick["name"]);
    EXPECT_EQ(resolved["candidate"]["registryBacked"], true);
}

TEST_F(IntakeWalk, AnUnknownNameAsksForTheWebsiteAndAnObscureOneIsFoundNowhere) {
    Json question = call("resolve_entity", {{"input", "Helio Grid"}});
    ASSERT_EQ(question["status"], "question");
    EXPECT_TRUE(question["question"]["ask"].is_string());
    Json resolved = call("resolve_entity", {{"input", "Helio Grid"}, {"answer", "https://www.heliogrid.example/about"},
                                            {"state", question["state"]}});
    ASSERT_EQ(resolved["status"], "resolved");
    EXPECT_EQ(resolved["candidate"]["fields"]["domain"]["value"], "heliogrid.example");

    // Goes back to the same question by reusing its state, this time without a website. The lookup
    // still resolves, but marks the candidate as not backed by a registry.
    Json guessed = call("resolve_entity", {{"input", "Helio Grid"}, {"answer", "I don't know"}, {"state", question["state"]}});
    ASSERT_EQ(guessed["status"], "resolved");
    EXPECT_EQ(guessed["candidate"]["registryBacked"], false);

    // A name found nowhere is a normal answer with a status and a reason; the helper would have
    // reported a failed command.
    Json nowhere = call("resolve_entity", {{"input", "Obscura Labs"}});
    EXPECT_EQ(nowhere["status"], "not_found");
    EXPECT_TRUE(nowhere["reason"].is_string());
}

TEST_F(IntakeWalk, ACreatedCompanyProjectCarriesItsListingAndAMonitorBeingCreated) {
    // Giving the domain at once skips the choice between the three companies.
    Json resolved = call("resolve_entity", {{"input", "Northwind"}, {"domain", "northwind.example"}});
    // The resolved candidate is passed on whole as agentOutput, and the listing checked below has
    // to survive that trip into the project.
    Json created = call("projects_create", {{"name", "Northwind"}, {"subjectKind", "company"},
                                            {"entity", {{"name", "Northwind Logistics"}, {"source", "agent"},
                                                        {"agentOutput", resolved["candidate"]}}}});
    const Json& project = created["project"];
    EXPECT_EQ(project["primaryEntity"]["listing"]["ticker"], "NWL");
    EXPECT_EQ(project["primaryEntity"]["listing"]["registryBacked"], true);
    Json monitors = call("project_monitors", {{"projectUuid", project["uuid"]}});
    // Creating the project also started a monitor, without a separate command for it.
    ASSERT_EQ(monitors["items"].size(), 1u);
    EXPECT_EQ(monitors["items"][0]["status"], "creating");
}

TEST_F(IntakeWalk, TheIconServiceAnswersAPngForAnyHost) {
    // Sent straight over the transport, since the icon is fetched by URL and not through a
    // command.
    HttpRequest request;
    request.method = "GET";
    request.url = live.standin.base_url(Role::Site) + "/ip3/news.example.ico";
    auto answer = live.http.send(request);
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(answer));
    const auto& response = std::get<HttpResponse>(answer);
    EXPECT_EQ(response.status, 200);
    // A PNG file starts with the byte 0x89 followed by the letters PNG, so the comparison skips
    // the first byte.
    EXPECT_EQ(response.body.substr(1, 3), "PNG");
}

}  // namespace
}  // namespace tavlo::testing
