// documents_upload: per-file progress, the result lists, and the three requests of each file.

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "api/document_upload.h"
#include "transfers_test_support.h"

namespace tavlo::testing {
namespace {

constexpr std::string_view kObjectStore = "https://objects.example.test";

bool ends_with(std::string_view text, std::string_view tail) { return text.ends_with(tail); }

// A service and object store that accept every file except those whose name the test rejects.
struct UploadService {
    std::string rejected_by_store;  // PUTs of this file name answer 403
    // Null means "not set"; any other JSON value, even an array, is sent as the answer.
    Json upload_url_answer;         // when set, replaces the usual upload-url answer
    bool finalize_without_document = false;

    // Plays both servers. The name from the first request travels on in the upload link and the
    // key, which is how the later requests can be told apart without any stored state. For
    // "Report.PDF" the key is "key/Report.PDF" and the final cuid "doc-key/Report.PDF".
    ScriptedTransport::Answer operator()(const HttpRequest& request) const {
        if (ends_with(request.url, "/v1/documents/upload-url")) {
            if (!upload_url_answer.is_null())
                return ScriptedTransport::json(200, to_compact_json(upload_url_answer));
            const std::string name = Json::parse(request.body)["file"]["name"];
            return ScriptedTransport::json(
                200, to_compact_json(Json{{"uploadUrl", std::string(kObjectStore) + "/put/" + name + "?sig=s3cr3t"},
                                          {"s3Key", "key/" + name}}));
        }
        if (request.method == "PUT") {
            // The "/put/" before and the "?" after the name make the match exact, so rejecting
            // "sheet.csv" would not also reject "old-sheet.csv".
            if (!rejected_by_store.empty() && request.url.find("/put/" + rejected_by_store + "?") != std::string::npos)
                return HttpResponse{403, {}, "<Error>AccessDenied</Error>", request.url};
            return HttpResponse{200, {}, "", request.url};
        }
        if (ends_with(request.url, "/v1/documents/finalize")) {
            if (finalize_without_document)
                return ScriptedTransport::json(200, R"({"ok":true})");
            const std::string key = Json::parse(request.body)["s3Key"];
            return ScriptedTransport::json(200, to_compact_json(Json{{"document", {{"cuid", "doc-" + key}}}}));
        }
        // A request to any other address gets a 404, so a wrong path shows up as a failed file.
        return ScriptedTransport::json(404, R"({"error":"unexpected"})");
    }
};

// Picks one file's events by its position in the paths list and keeps the order in which they were
// emitted.
std::vector<std::string> phases_of(const std::vector<EmittedEvent>& events, size_t index) {
    std::vector<std::string> phases;
    for (const auto& e : events)
        if (e.payload["index"] == index)
            phases.push_back(e.payload["phase"]);
    return phases;
}

// One good file, one that can't be read and one the store refuses go through a single call. The
// command as a whole succeeds, and each failure stays with its own file, so the third is still
// tried after the second fails.
TEST(TransfersUpload, ThreeFilesWithAnUnreadableOneAndAStoreRefusal) {
    TestContext test;
    test.sign_in();
    TempFolder folder;
    const std::string report = folder.write("Report.PDF", "%PDF-1.4 report");
    // A FIFO with no writer would block a plain open() forever.
    const std::string pipe = folder.path("pipe.txt");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string sheet = folder.write("sheet.csv", "a,b\n1,2\n");
    test.http.responder = UploadService{.rejected_by_store = "sheet.csv"};

    auto result = call_command(test, "documents_upload", {{"projectUuid", "p-1"}, {"paths", {report, pipe, sheet}}});
    ASSERT_TRUE(result.ok()) << result.error();

    const auto events = test.app.events_named("document:upload-progress");
    // Each list of phases ends in exactly one final phase, and an error replaces the phases that
    // would have followed.
    EXPECT_EQ(phases_of(events, 0), (std::vector<std::string>{"reading", "uploading", "finalizing", "done"}));
    EXPECT_EQ(phases_of(events, 1), (std::vector<std::string>{"reading", "error"}));
    EXPECT_EQ(phases_of(events, 2), (std::vector<std::string>{"reading", "uploading", "error"}));
    for (const auto& e : events) {
        EXPECT_EQ(e.payload["total"], 3);
        // The seven keys are index, total, path, name, phase, error and document. Error and
        // document are present in every event, as null where they don't apply, so a listener can
        // read them without testing for the key.
        EXPECT_EQ(e.payload.size(), 7u) << e.payload;
        const bool is_error = e.payload["phase"] == "error", is_done = e.payload["phase"] == "done";
        EXPECT_EQ(e.payload["error"].is_string(), is_error) << e.payload;
        EXPECT_EQ(!e.payload["document"].is_null(), is_done) << e.payload;
    }
    EXPECT_EQ(events[0].payload["path"], report);
    EXPECT_EQ(events[0].payload["name"], "Report.PDF");
    // The last event belongs to the last file, and its text must equal the one in the failures
    // list below.
    EXPECT_EQ(events.back().payload["error"], "S3 rejected the upload (403 Forbidden)");

    EXPECT_EQ(result->at("uploaded"), Json::parse(R"([{"cuid":"doc-key/Report.PDF"}])"));
    const Json& failures = result->at("failures");
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0]["name"], "pipe.txt");
    // Only the beginning is compared, because the reason after it is not part of what this test
    // fixes.
    EXPECT_TRUE(failures[0]["error"].get<std::string>().starts_with("Could not read pipe.txt: ")) << failures[0];
    EXPECT_EQ(failures[1], Json({{"name", "sheet.csv"}, {"error", "S3 rejected the upload (403 Forbidden)"}}));

    // The object store gets the raw bytes with the file's media type and never the bearer token.
    const auto puts = requests_with_method(test.http, "PUT");
    // The pipe is missing here because it fails while being read, before its first request.
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[0].url, std::string(kObjectStore) + "/put/Report.PDF?sig=s3cr3t");
    EXPECT_EQ(puts[0].body, "%PDF-1.4 report");
    EXPECT_EQ(header(puts[0], "content-type"), "application/pdf");
    EXPECT_EQ(header(puts[1], "content-type"), "text/csv");
    for (const auto& put : puts) {
        EXPECT_EQ(header(put, "authorization"), "");
        EXPECT_EQ(put.timeout, std::chrono::seconds(600));
    }

    // The service sees the file record twice, with the size actually read.
    const auto posts = requests_with_method(test.http, "POST");
    ASSERT_EQ(posts.size(), 3u);  // upload-url, finalize for the PDF; upload-url for the sheet
    // The size of 15 is the byte count of "%PDF-1.4 report". The type comes from the extension
    // even though it is in upper case.
    EXPECT_EQ(Json::parse(posts[0].body),
              Json::parse(R"({"projectUuid":"p-1","file":{"name":"Report.PDF","size":15,"type":"application/pdf"}})"));
    EXPECT_EQ(Json::parse(posts[1].body),
              Json::parse(R"({"projectUuid":"p-1","s3Key":"key/Report.PDF",
                              "file":{"name":"Report.PDF","size":15,"type":"application/pdf"}})"));
    EXPECT_EQ(header(posts[0], "authorization"), "Bearer test-access-token");
}

// The chosen file sits second in the list, between refused ones, so the test also shows that a
// refusal does not end the run.
TEST(TransfersUpload, ReadsOnlyFilesChosenInTheOpenPanel) {
    TestContext test;
    test.sign_in();
    TempFolder folder;
    test.http.responder = UploadService{};
    const std::string chosen = folder.write("chosen.txt", "mine");
    const std::string other = folder.write("other.txt", "not offered");
    // Tests that leave chosen_files unset can read any regular file; once it is set, only the
    // paths in it may be read. The match is on the path's text, so "./chosen.txt" in the same
    // folder is refused although it leads to the same file.
    test.app.chosen_files = std::set<std::string>{chosen};
    // Paths the panel never answered: another file, the chosen one spelled differently, a missing
    // file (which would fail with the system's words if it were read), a system file.
    const std::string paths[] = {other, folder.path("./chosen.txt"), folder.path("gone.txt"), "/etc/hostname"};
    auto result = call_command(test, "documents_upload",
                               {{"projectUuid", "p"}, {"paths", {paths[0], chosen, paths[1], paths[2], paths[3]}}});
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->at("uploaded"), Json::parse(R"([{"cuid":"doc-key/chosen.txt"}])"));
    // The missing file gets the same words as the existing ones, which shows that the choice is
    // checked before the file is looked at.
    EXPECT_EQ(result->at("failures"), Json::parse(R"([
        {"name":"other.txt","error":"Could not read other.txt: not chosen in the open panel"},
        {"name":"chosen.txt","error":"Could not read chosen.txt: not chosen in the open panel"},
        {"name":"gone.txt","error":"Could not read gone.txt: not chosen in the open panel"},
        {"name":"hostname","error":"Could not read hostname: not chosen in the open panel"}])"));
    const auto puts = requests_with_method(test.http, "PUT");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].body, "mine");
    EXPECT_EQ(phases_of(test.app.events, 0), (std::vector<std::string>{"reading", "error"}));
}

// The answers lack the key, carry a number as the link, carry an empty link, or are not an object
// at all. Each arrives with status 200, so the command has to check the content and not just the
// status.
TEST(TransfersUpload, UnusableUploadUrlAnswersFailTheFile) {
    const Json answers[] = {
        Json::parse(R"({"uploadUrl":"https://objects.example.test/x"})"),
        Json::parse(R"({"uploadUrl":42,"s3Key":"k"})"),
        Json::parse(R"({"uploadUrl":"","s3Key":"k"})"),
        Json::parse(R"([1,2])"),
    };
    for (const auto& answer : answers) {
        TestContext test;
        test.sign_in();
        TempFolder folder;
        test.http.responder = UploadService{.upload_url_answer = answer};
        auto result = call_command(test, "documents_upload", {{"projectUuid", "p"}, {"paths", {folder.write("a.txt", "x")}}});
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result->at("failures"), Json::parse(R"([{"name":"a.txt","error":"The server did not return an upload URL"}])"))
            << answer;
        EXPECT_TRUE(requests_with_method(test.http, "PUT").empty());
        // "uploading" must not be announced before a usable link is there.
        EXPECT_EQ(phases_of(test.app.events, 0), (std::vector<std::string>{"reading", "error"}));
    }
}

// A finalize answer without a document still counts as an upload. Its entry in the uploaded list
// is null instead of being left out, so the list keeps one entry for each completed file.
TEST(TransfersUpload, FinalizeWithoutDocumentStillCompletes) {
    TestContext test;
    test.sign_in();
    TempFolder folder;
    test.http.responder = UploadService{.finalize_without_document = true};
    auto result = call_command(test, "documents_upload", {{"projectUuid", "p"}, {"paths", {folder.write("notes", "")}}});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, Json::parse(R"({"uploaded":[null],"failures":[]})"));
    EXPECT_EQ(test.app.events.back().payload["phase"], "done");
    // An empty file is still uploaded, with size 0.
    EXPECT_EQ(Json::parse(test.http.requests[0].body)["file"]["size"], 0);
}

// The context is not signed in, yet the call succeeds: with no files there is no request that
// would need a token.
TEST(TransfersUpload, EmptyListAnswersEmptyListsWithoutEvents) {
    TestContext test;
    auto result = call_command(test, "documents_upload", {{"projectUuid", "p"}, {"paths", Json::array()}});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, Json::parse(R"({"uploaded":[],"failures":[]})"));
    EXPECT_TRUE(test.app.events.empty());
    EXPECT_TRUE(test.http.requests.empty());
}

// Each path fails in the reading step, so even a signed-in user causes no request. The failure is
// still listed under the path's last component.
TEST(TransfersUpload, OnlyRegularFilesAreRead) {
    TempFolder folder;
    ::mkdir(folder.path("folder").c_str(), 0700);
    struct Case {
        std::string path;
        std::string name;
    } cases[] = {
        {folder.path("missing.pdf"), "missing.pdf"},
        {folder.path("folder"), "folder"},
        {"/dev/zero", "zero"},  // a device never ends: it must not be read at all
    };
    for (const auto& c : cases) {
        TestContext test;
        test.sign_in();
        auto result = call_command(test, "documents_upload", {{"projectUuid", "p"}, {"paths", {c.path}}});
        ASSERT_TRUE(result.ok());
        const std::string error = result->at("failures")[0]["error"];
        EXPECT_TRUE(error.starts_with("Could not read " + c.name + ": ")) << error;
        EXPECT_TRUE(test.http.requests.empty()) << c.path;
    }
}

// Being signed out is not an error of the whole command. It is found when a file's first request
// is due, so it is reported per file.
TEST(TransfersUpload, SignedOutFilesAreReadThenEachFails) {
    TestContext test;  // no tokens
    TempFolder folder;
    auto result = call_command(test, "documents_upload",
                               {{"projectUuid", "p"}, {"paths", {folder.write("a.txt", "1"), folder.write("b.txt", "2")}}});
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result->at("failures").size(), 2u);
    // Checking the second entry shows that the run went on after the first file had failed.
    EXPECT_EQ(result->at("failures")[1]["error"], "not signed in");
    EXPECT_TRUE(test.http.requests.empty());
}

TEST(TransfersUpload, PutWithoutAnswerNamesTheCause) {
    TestContext test;
    test.sign_in();
    TempFolder folder;
    UploadService service;
    // Wraps the usual service and replaces only the PUT. The return type is spelled out because
    // the two branches return different types, which a lambda can't deduce.
    test.http.responder = [service](const HttpRequest& request) -> ScriptedTransport::Answer {
        if (request.method == "PUT")
            return HttpFailure{"could not connect to https://objects.example.test/put/a.txt?sig=s3cr3t", false, false};
        return service(request);
    };
    auto result = call_command(test, "documents_upload", {{"projectUuid", "p"}, {"paths", {folder.write("a.txt", "1")}}});
    ASSERT_TRUE(result.ok());
    const std::string error = result->at("failures")[0]["error"];
    // The expected text stops just before the query, so the address stays visible for diagnosis
    // while whatever takes the query's place is left open.
    EXPECT_TRUE(error.starts_with("Upload failed: could not connect to https://objects.example.test/put/a.txt")) << error;
    EXPECT_EQ(error.find("s3cr3t"), std::string::npos) << "the link's signature must not reach the page";
}

// The type depends on the text after the last dot, in any letter case, or on the whole name if it
// has no dot: "pdf" alone is a PDF, and "archive.tar.gz" is judged by "gz". Unknown or empty
// endings give the general binary type. A trailing "/" or "/." is dropped from the path; "..", the
// root and names that aren't valid UTF-8 become "upload".
TEST(TransfersUploadNames, NameAndMediaType) {
    struct Case {
        std::string_view path, name, type;
    } cases[] = {
        {"/home/u/Report.PDF", "Report.PDF", "application/pdf"},
        {"/home/u/pdf", "pdf", "application/pdf"},
        {"/home/u/notes", "notes", "application/octet-stream"},
        {"/home/u/archive.tar.gz", "archive.tar.gz", "application/octet-stream"},
        {"/home/u/trailing.", "trailing.", "application/octet-stream"},
        {"/home/u/Brief.docx", "Brief.docx", "application/octet-stream"},
        {"/home/u/deck.PPTX", "deck.PPTX", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {"/home/u/book.xlsx", "book.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"/home/u/old.xls", "old.xls", "application/vnd.ms-excel"},
        {"/home/u/old.ppt", "old.ppt", "application/vnd.ms-powerpoint"},
        {"/home/u/readme.txt", "readme.txt", "text/plain"},
        {"/home/u/dir/", "dir", "application/octet-stream"},
        {"/home/u/dir/.", "dir", "application/octet-stream"},
        {"/home/u/..", "upload", "application/octet-stream"},
        {"/", "upload", "application/octet-stream"},
        {"/home/u/bad\xff.pdf", "upload", "application/octet-stream"},
        {"relative.csv", "relative.csv", "text/csv"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(upload_file_name(c.path), c.name) << c.path;
        // The type is taken from the cleaned name and not from the path, so the row with the
        // invalid byte loses its ".pdf" and gets the general type.
        EXPECT_EQ(mime_for(upload_file_name(c.path)), c.type) << c.path;
    }
}

}  // namespace
}  // namespace tavlo::testing
