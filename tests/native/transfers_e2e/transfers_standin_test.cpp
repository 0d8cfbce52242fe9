// File transfers and link previews end to end: the real libcurl transport against the loopback
// stand-in's API, object store and web pages.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "native/transfers/transfers_test_support.h"
#include "shell/command_table.h"
#include "support/live/standin_context.h"

namespace tavlo::testing {
namespace {

using standin::Answer;
using standin::Role;

// Unknown names come back as a failed Result instead of crashing, so the caller's ASSERT on ok()
// prints which command was missing. The handler gets live.context, so calls made with one
// StandinContext build on the same session and caches.
Result<Json> run(StandinContext& live, std::string_view name, Json args) {
    const CommandSpec* spec = find_command(name);
    if (!spec)
        return fail("no command " + std::string(name));
    return spec->handler(CommandArgs(std::string(name), std::move(args)), live.context);
}

TEST(TransfersStandin, UploadThenDownload) {
    StandinContext live;
    live.sign_in();
    TempFolder folder;
    // The explicit length of 24 (9 for the header line, 3 raw bytes, 12 for the tail) is needed
    // because the text holds a zero byte. Built from the bare literal, the string would stop after
    // 9 bytes and the binary round trip would go untested.
    const std::string report_bytes("%PDF-1.7\n\x00\x01\xff binary tail", 24);
    const std::string report = folder.write("Board Report.pdf", report_bytes);
    const std::string pipe = folder.path("stuck.txt");
    // A pipe with no writer blocks a plain open for reading, so an upload that opened it like a
    // file would hang here instead of reporting a failure.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string sheet = folder.write("numbers.csv", "a,b\n");
    // The second link handed out (the sheet's; the pipe never asks for one) is refused by the store.
    live.standin.script(Role::Objects, "PUT", "/uploads/2",
                        Answer::text(403, "<Error><Code>AccessDenied</Code></Error>", "application/xml"));

    // The call succeeds as a whole although two of its three paths fail. Successes and failures
    // come back in separate lists, and the failures keep the order of the paths: the pipe first,
    // then the sheet.
    auto uploaded = run(live, "documents_upload", {{"projectUuid", "p-1"}, {"paths", {report, pipe, sheet}}});
    ASSERT_TRUE(uploaded.ok()) << uploaded.error();
    ASSERT_EQ(uploaded->at("uploaded").size(), 1u) << *uploaded;
    const Json document = uploaded->at("uploaded")[0];
    EXPECT_EQ(document["name"], "Board Report.pdf");
    EXPECT_EQ(document["mimeType"], "application/pdf");
    EXPECT_EQ(document["size"], report_bytes.size());
    const Json& failures = uploaded->at("failures");
    ASSERT_EQ(failures.size(), 2u);
    // Just the start is compared, because the reason after the colon is not fixed by this test.
    EXPECT_TRUE(failures[0]["error"].get<std::string>().starts_with("Could not read stuck.txt: ")) << failures;
    EXPECT_EQ(failures[1]["error"], "S3 rejected the upload (403 Forbidden)");

    const auto puts = live.standin.requests_to(Role::Objects, "/uploads/1");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].method, "PUT");
    EXPECT_EQ(puts[0].header("content-type"), "application/pdf");
    // The test is signed in, yet the session's credentials must not travel to the object store:
    // the link itself is what grants access. The download below checks the same for GET.
    EXPECT_FALSE(puts[0].header("authorization").has_value());
    EXPECT_EQ(puts[0].body, report_bytes);
    // One finalize for three paths: a document is finalized after the store has accepted its
    // bytes, so neither the unreadable pipe nor the refused sheet gets that far.
    EXPECT_EQ(live.standin.hits(Role::Api, "/v1/documents/finalize"), 1);

    // Cancelling the panel asks nothing of the service.
    auto cancelled = run(live, "documents_download",
                         {{"projectUuid", "p-1"}, {"cuid", document["cuid"]}, {"fileName", "Board Report.pdf"}});
    // No save answer has been queued yet, which the app double treats as a cancelled panel.
    // Cancelling is a success with a null value, not an error.
    ASSERT_TRUE(cancelled.ok()) << cancelled.error();
    EXPECT_TRUE(cancelled->is_null());
    EXPECT_EQ(live.standin.hits(Role::Api, "/v1/documents/url"), 0);

    // The answer must be queued before the command runs, since the command asks for the target
    // while it is running.
    live.app.save_answers.push_back(folder.path("copy.pdf"));
    auto saved = run(live, "documents_download",
                     {{"projectUuid", "p-1"}, {"cuid", document["cuid"]}, {"fileName", "Board Report.pdf"}});
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(*saved, Json(folder.path("copy.pdf")));
    EXPECT_EQ(file_content(folder.path("copy.pdf")), report_bytes);
    const auto gets = live.standin.requests_to(Role::Objects, "/objects/1");
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_FALSE(gets[0].header("authorization").has_value());

    // A refused link writes nothing.
    live.standin.script(Role::Objects, "GET", "/objects/2", Answer::text(403, "denied"));
    // A target is chosen again, so the refusal comes from the store and not from a cancelled
    // panel.
    live.app.save_answers.push_back(folder.path("refused.pdf"));
    auto refused = run(live, "documents_download",
                       {{"projectUuid", "p-1"}, {"cuid", document["cuid"]}, {"fileName", "x.pdf"}});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Download failed (403 Forbidden)");
    // The error body "denied" must not end up in the chosen file, and no empty file may be left
    // behind either.
    EXPECT_FALSE(file_exists(folder.path("refused.pdf")));
}

TEST(TransfersStandin, ProjectExportLandsInTheChosenFile) {
    StandinContext live;
    live.sign_in();
    TempFolder folder;
    live.app.save_answers.push_back("file://" + folder.path("export.pdf"));
    auto saved = run(live, "project_export", {{"projectUuid", "p-1"}, {"format", "pdf"}});
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(*saved, Json(folder.path("export.pdf")));
    EXPECT_TRUE(file_content(folder.path("export.pdf")).starts_with("%PDF-"));
    EXPECT_EQ(live.app.save_suggestions, std::vector<std::string>{"Research Export.pdf"});
}

// There is no sign_in here: previews work without a session.
TEST(TransfersStandin, LinkPreviewsAreFetchedOnce) {
    StandinContext live;
    const std::string site = live.standin.base_url(Role::Site);
    const std::string article = site + "/articles/acme-record-quarter";

    auto first = run(live, "link_preview", {{"url", article}});
    ASSERT_TRUE(first.ok()) << first.error();
    // The whole object is compared, so a missing or an additional key fails too. A complete
    // preview still carries the note key, with null in it.
    EXPECT_EQ(*first, (Json{{"url", article},
                            {"host", "127.0.0.1"},
                            {"title", "Acme & Sons report record quarter"},
                            {"description", "Revenue rose 12% on strong demand."},
                            {"site_name", "Example News"},
                            {"note", nullptr}}));
    auto second = run(live, "link_preview", {{"url", article}});
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*second, *first);
    // The equal answers alone would not prove caching, as the page could have been fetched twice.
    // The hit count does.
    EXPECT_EQ(live.standin.hits(Role::Site, "/articles/acme-record-quarter"), 1);
    const auto fetches = live.standin.requests_to(Role::Site, "/articles/acme-record-quarter");
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(fetches[0].header("user-agent"),
              "Mozilla/5.0 (compatible; TavloBot/1.0; +https://" + live.hosts.site_host + ")");
    EXPECT_FALSE(fetches[0].header("authorization").has_value());

    auto moved = run(live, "link_preview", {{"url", site + "/articles/moved"}});
    ASSERT_TRUE(moved.ok());
    // The angle brackets belong to the title's text. They must arrive as characters and not be
    // dropped as if they were a tag.
    EXPECT_EQ(moved->at("title"), "Plain <Title> Page");

    auto site_name_only = run(live, "link_preview", {{"url", site + "/articles/site-name-only"}});
    ASSERT_TRUE(site_name_only.ok());
    EXPECT_EQ(site_name_only->at("site_name"), "Only A Site Name");
    // A site name by itself does not count as preview information, so the name is returned
    // together with the note.
    EXPECT_EQ(site_name_only->at("note"), "This page publishes no preview information.");
}

// A page that can't be previewed is still a successful answer: the reason goes into note and the
// command does not fail.
TEST(TransfersStandin, LinkPreviewNotes) {
    StandinContext live;
    const std::string missing = live.standin.base_url(Role::Site) + "/articles/no-such-page";
    auto not_found = run(live, "link_preview", {{"url", missing}});
    ASSERT_TRUE(not_found.ok());
    EXPECT_EQ(not_found->at("note"), "The site responded 404.");
    // at() throws when a key is absent, so this also proves that title is present and holds null.
    EXPECT_EQ(not_found->at("title"), nullptr);
    ASSERT_TRUE(run(live, "link_preview", {{"url", missing}}).ok());
    EXPECT_EQ(live.standin.hits(Role::Site, "/articles/no-such-page"), 1) << "a note is cached like a preview";

    // Port 1 on loopback: nothing listens there.
    auto unreachable = run(live, "link_preview", {{"url", "https://127.0.0.1:1/article"}});
    ASSERT_TRUE(unreachable.ok());
    EXPECT_EQ(unreachable->at("note"), "This site could not be reached for a preview.");
    EXPECT_EQ(unreachable->at("host"), "127.0.0.1");
}

}  // namespace
}  // namespace tavlo::testing
