// The error forms per kind of call: a POST passing the answer through, a POST answering null, a GET.
// The texts themselves come from the API client; these tests pin what each command makes of them.

#include <gtest/gtest.h>

#include "support/command_calls.h"

namespace tavlo::testing {
namespace {

// Plays one scripted HTTP answer to a command and checks the Result that comes back. Each kKinds
// row pairs a command and its arguments with the path expected in its error text and whether it is
// a GET. answer_with signs in, queues the answer and calls the command in a context of its own, so
// nothing carries over between rows. The last three tests build their contexts themselves, because
// they need other commands or no sign-in.
struct Kind {
    const char* command;
    const char* args;
    const char* path;
    bool is_get;
};

const Kind kKinds[] = {
    {"documents_get", R"({"projectUuid":"p","cuid":"d"})", "/v1/documents/get", false},
    {"note_remove", R"({"cuid":"n"})", "/v1/notes/remove", false},
    {"project_report_remove", R"({"projectUuid":"p","reportUuid":"r"})", "/v1/projects/report/remove", false},
    {"briefs_list", "{}", "/v1/briefs", true},
    {"billing_wallet", "{}", "/v1/billing/wallet", true},
};

Result<Json> answer_with(const Kind& kind, HttpResponse response) {
    TestContext test;
    test.sign_in();
    // The answer has to be queued before the call, because the command takes it from the transport
    // while it runs.
    test.http.answers.push_back(std::move(response));
    return call_command(test, kind.command, Json::parse(kind.args));
}

TEST(ErrorForms, NoContentIsNullForPostsAndAParseFailureForGets) {
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind.command);
        auto result = answer_with(kind, HttpResponse{204, {}, "", ""});
        if (kind.is_get) {
            ASSERT_FALSE(result.ok());
            // rfind with position 0 can match only at the start of the text, so a result of 0
            // means that the error begins with this prefix. The parser detail after it is left
            // open.
            EXPECT_EQ(result.error().rfind("response parse failed: ", 0), 0u) << result.error();
        } else {
            ASSERT_TRUE(result.ok()) << result.error();
            EXPECT_TRUE(result->is_null());
        }
    }
}

TEST(ErrorForms, NotFoundWithJsonNamesThePathStatusAndBody) {
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind.command);
        auto result = answer_with(kind, ScriptedTransport::json(404, R"({"error": {"message": "gone", "code": "NOT_FOUND"}})"));
        ASSERT_FALSE(result.ok());
        // The body in the error is the parsed JSON written out again: the spaces are gone and
        // "code" comes before "message", although the answer has them the other way round.
        EXPECT_EQ(result.error(),
                  std::string(kind.path) + R"( returned 404 Not Found: {"error":{"code":"NOT_FOUND","message":"gone"}})");
    }
}

TEST(ErrorForms, HtmlErrorPageIsAParseFailureWithoutTheStatus) {
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind.command);
        auto result = answer_with(kind, HttpResponse{502, {}, "<html><body>Bad gateway</body></html>", ""});
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().rfind("response parse failed: ", 0), 0u) << result.error();
        EXPECT_EQ(result.error().find("502"), std::string::npos);
    }
}

TEST(ErrorForms, NullAnsweringCommandsDropTheServiceBody) {
    for (const char* command : {"projects_remove", "watchlist_remove", "project_product_remove", "note_remove",
                                "briefs_mark_read", "documents_remove", "project_report_index"}) {
        SCOPED_TRACE(command);
        TestContext test;
        test.sign_in();
        test.http.answers.push_back(ScriptedTransport::json(200, R"({"removed":true})"));
        // One object holds the fields of all the listed commands, so each call also carries some
        // it does not use; note_remove needs only cuid. The test therefore relies on extra
        // arguments being ignored.
        Json args = {{"uuid", "u"}, {"projectUuid", "p"}, {"cuid", "c"}, {"reportUuid", "r"}, {"title", "t"}};
        auto result = call_command(test, command, args);
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_TRUE(result->is_null());
    }
}

TEST(ErrorForms, PassThroughCommandsAnswerTheServiceJsonUnchanged) {
    TestContext test;
    test.sign_in();
    test.http.answers.push_back(ScriptedTransport::json(200, R"({"items":[{"uuid":"p1","name":"Acme"}],"nextCursor":null})"));
    auto result = call_command(test, "projects_list", Json::object());
    ASSERT_TRUE(result.ok()) << result.error();
    // The values must survive untouched, but the comparison is with the dumped text, where keys
    // are sorted: "name" comes before "uuid" here.
    EXPECT_EQ(result->dump(), R"({"items":[{"name":"Acme","uuid":"p1"}],"nextCursor":null})");
}

TEST(ErrorForms, SignedOutCallsSendNothing) {
    TestContext test;
    auto result = call_command(test, "billing_plans", Json::object());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "not signed in");
    EXPECT_TRUE(test.http.requests.empty());
}

}  // namespace
}  // namespace tavlo::testing
