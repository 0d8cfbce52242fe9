// documents_download: the panel comes first, then the link, then the file from the object store.

#include <gtest/gtest.h>

#include "transfers_test_support.h"

namespace tavlo::testing {
namespace {

// The `sig` value doubles as a marker: the failure cases search their error texts for it to show
// that the link's query is not repeated to the user.
constexpr std::string_view kLink = "https://objects.example.test/objects/d1?sig=s3cr3t";

const Json kArgs = {{"projectUuid", "p-1"}, {"cuid", "d1"}, {"fileName", "Q1 Board Deck.pptx"}};

// Answers the first of the two requests, the one that asks the service for a link.
ScriptedTransport::Answer link_answer() { return ScriptedTransport::json(200, to_compact_json(Json{{"url", kLink}})); }

// No save answer is queued, which stands for a cancelled panel. Cancelling is a success with a
// null value, so the page can tell it from an error. The suggested name is still recorded, showing
// that the panel did open.
TEST(TransfersDownload, CancelSendsNoRequest) {
    TestContext test;
    test.sign_in();
    auto result = call_command(test, "documents_download", kArgs);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result->is_null());
    EXPECT_TRUE(test.http.requests.empty());
    EXPECT_EQ(test.app.save_suggestions, std::vector<std::string>{"Q1 Board Deck.pptx"});
}

TEST(TransfersDownload, WritesTheDownloadedBytes) {
    TestContext test;
    test.sign_in();
    TempFolder folder;
    // The explicit length keeps the NUL byte, where a plain literal would end after four bytes.
    // With the NUL and the 0xff byte, the content also shows that nothing treats the file as text.
    const std::string bytes("PK\x03\x04\x00\xff binary", 13);
    // Answers are used in request order: first the link, then the object itself.
    test.http.answers = {link_answer(), HttpResponse{200, {}, bytes, std::string(kLink)}};
    test.app.save_answers.push_back(folder.path("deck.pptx"));

    auto result = call_command(test, "documents_download", kArgs);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(*result, Json(folder.path("deck.pptx")));
    EXPECT_EQ(file_content(folder.path("deck.pptx")), bytes);

    ASSERT_EQ(test.http.requests.size(), 2u);
    const auto& link_request = test.http.requests[0];
    EXPECT_EQ(path_and_query(link_request), "/v1/documents/url");
    EXPECT_EQ(Json::parse(link_request.body), Json::parse(R"({"projectUuid":"p-1","cuid":"d1"})"));
    const auto& download = test.http.requests[1];
    EXPECT_EQ(download.method, "GET");
    EXPECT_EQ(download.url, kLink);
    // The session's token goes to the service only, so it must be absent from the request to the
    // object store even though the user is signed in.
    EXPECT_EQ(header(download, "authorization"), "") << "the link carries its own permission";
    EXPECT_EQ(download.timeout, std::chrono::seconds(600));
    EXPECT_EQ(download.schemes, AllowedSchemes::HttpAndHttps);
}

TEST(TransfersDownload, EmptyDocumentWritesAnEmptyFile) {
    TestContext test;
    test.sign_in();
    TempFolder folder;
    test.http.answers = {link_answer(), HttpResponse{200, {}, "", ""}};
    test.app.save_answers.push_back(folder.path("empty.txt"));
    auto result = call_command(test, "documents_download", kArgs);
    ASSERT_TRUE(result.ok()) << result.error();
    // Existence is checked separately, since empty content alone says little about whether a file
    // was written.
    EXPECT_TRUE(file_exists(folder.path("empty.txt")));
    EXPECT_EQ(file_content(folder.path("empty.txt")), "");
}

// The first three cases fail while fetching the object. The last three fail earlier, on a link
// that is null, a number or missing, and so script only one answer.
TEST(TransfersDownload, FailuresWriteNothing) {
    struct Case {
        std::vector<ScriptedTransport::Answer> answers;
        std::string error;  // exact, or a prefix when it ends with "..."
    };
    const Case cases[] = {
        {{link_answer(), HttpResponse{403, {}, "<Error>AccessDenied</Error>", ""}}, "Download failed (403 Forbidden)"},
        {{link_answer(), HttpFailure{"could not connect to https://objects.example.test/objects/d1?sig=s3cr3t", false}},
         "Download failed: could not connect to https://objects.example.test/objects/d1"},
        {{link_answer(), HttpFailure{"the connection closed during the body", true}},
         "Download failed: the connection closed during the body"},
        {{ScriptedTransport::json(200, R"({"url":null})")}, "The server did not return a download link"},
        {{ScriptedTransport::json(200, R"({"url":5})")}, "The server did not return a download link"},
        {{ScriptedTransport::json(200, R"({})")}, "The server did not return a download link"},
    };
    for (const auto& c : cases) {
        TestContext test;
        test.sign_in();
        TempFolder folder;
        test.http.answers.assign(c.answers.begin(), c.answers.end());
        test.app.save_answers.push_back(folder.path("deck.pptx"));
        auto result = call_command(test, "documents_download", kArgs);
        ASSERT_FALSE(result.ok()) << c.error;
        EXPECT_TRUE(result.error().starts_with(c.error)) << result.error();
        // Needed beside the prefix check: in the connection case the expected text stops at `/d1`,
        // so an error that went on with `?sig=s3cr3t` would still match the prefix.
        EXPECT_EQ(result.error().find("s3cr3t"), std::string::npos);
        // Looking at the whole folder, which is new for each case, also catches a partial or
        // temporary file under another name.
        EXPECT_TRUE(folder_entries(folder.root()).empty()) << c.error;
    }
}

// The panel returns a web address instead of a local path. Both requests have been sent by the
// time the error appears, so the location is resolved only once the bytes are there.
TEST(TransfersDownload, RefusedLocationIsReportedAfterTheDownload) {
    TestContext test;
    test.sign_in();
    test.http.answers = {link_answer(), HttpResponse{200, {}, "bytes", ""}};
    test.app.save_answers.push_back("https://elsewhere.example/deck.pptx");
    auto result = call_command(test, "documents_download", kArgs);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().starts_with("Could not resolve the save location: ")) << result.error();
    EXPECT_EQ(test.http.requests.size(), 2u);
}

}  // namespace
}  // namespace tavlo::testing
