// The save-to-file flow and the exports that end in it: locations, replacing files safely, the
// Base64 answers and the suggested names.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>

#include <gtest/gtest.h>

#include "api/local_files.h"
#include "api/save_to_file.h"
#include "transfers_test_support.h"

namespace tavlo::testing {
namespace {

// A plain path passes through as it stands, while a file URL is percent-decoded and may have an
// empty host or localhost. Another host, another scheme, an encoded NUL byte and an empty text are
// refused.
TEST(TransfersSaveLocation, PathsAndFileUrls) {
    struct Case {
        std::string_view location;
        std::optional<std::string_view> path;  // nothing: refused
    } cases[] = {
        {"/home/u/Report.pdf", "/home/u/Report.pdf"},
        {"file:///home/u/My%20Report.pdf", "/home/u/My Report.pdf"},
        {"file://localhost/home/u/a.pdf", "/home/u/a.pdf"},
        {"file://fileserver/share/a.pdf", std::nullopt},
        {"https://example.com/a.pdf", std::nullopt},
        {"file:///home/u/a%00b", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto path = location_to_path(c.location);
        EXPECT_EQ(path.ok(), c.path.has_value()) << c.location;
        // EXPECT_EQ above doesn't stop the test, so both sides are checked again before either is
        // dereferenced.
        if (path.ok() && c.path) {
            EXPECT_EQ(*path, *c.path);
        }
    }
}

// The name is the last component, cut at both slashes and backslashes after a trailing slash is
// dropped, so "reports/" gives "reports". A lone ".." leaves an empty name, and NUL bytes are
// taken out. The last row passes its length of 6 because a view built from the bare literal would
// end at the NUL, after "a".
TEST(TransfersSaveLocation, SuggestedNamesKeepOneComponent) {
    struct Case {
        std::string_view suggested, name;
    } cases[] = {
        {"Report.pdf", "Report.pdf"},
        {"../../.bashrc", ".bashrc"},
        {"/etc/cron.d/job", "job"},
        {"reports/", "reports"},
        {"C:\\Users\\x\\Deck.pptx", "Deck.pptx"},
        {"..", ""},
        {"", ""},
        {std::string_view("a\0b.md", 6), "ab.md"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(suggested_file_name(c.suggested), c.name) << c.suggested;
}

// Runs the whole flow over an existing file: the command suggests a name, the scripted panel
// answers with a path, and the content replaces what was there.
TEST(TransfersSaveFlow, WritesWhereTheUserChoseAndReplacesShorter) {
    TestContext test;
    TempFolder folder;
    // The old text has 30 bytes and the new one 13, so writing over the start without truncating
    // would leave a visible tail.
    const std::string target = folder.write("notes.md", "an old and much longer content");
    ::chmod(target.c_str(), 0640);
    // The panel's answers are queued before the call and used in order, one for each panel that
    // opens.
    test.app.save_answers.push_back(target);
    auto saved = call_command(test, "artifact_download_markdown", {{"content", "# Title\r\nline"}, {"fileName", "notes.md"}});
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(*saved, Json(target));
    // The CR LF pair must reach the disk unchanged, with no line-ending conversion.
    EXPECT_EQ(file_content(target), "# Title\r\nline");
    struct stat info {};
    ::stat(target.c_str(), &info);
    // The mask drops the file-type bits that st_mode also carries. Mode 0640 is neither the
    // private 0600 nor the common 0644, so a replacement created with either of those would be
    // noticed.
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "a replaced file keeps its mode";
    EXPECT_EQ(folder_entries(folder.root()), std::vector<std::string>{"notes.md"}) << "no temporary file is left";
    EXPECT_EQ(test.app.save_suggestions, std::vector<std::string>{"notes.md"});
    EXPECT_TRUE(test.http.requests.empty()) << "the Markdown copy needs no request (and no sign-in)";
}

// Two saves share one context: the first panel answers with a file URL, the second with nothing,
// which is how a cancelled panel is scripted.
TEST(TransfersSaveFlow, FileUrlEmptyContentAndCancel) {
    TestContext test;
    TempFolder folder;
    test.app.save_answers.push_back("file://" + folder.path("empty%20file.md"));
    test.app.save_answers.push_back(std::nullopt);
    auto saved = call_command(test, "artifact_download_markdown", {{"content", ""}, {"fileName", "../x.md"}});
    ASSERT_TRUE(saved.ok()) << saved.error();
    // The command answers with the decoded path, so "empty%20file.md" in the URL comes back as
    // "empty file.md", the name the file really has on disk.
    EXPECT_EQ(*saved, Json(folder.path("empty file.md")));
    EXPECT_EQ(file_content(folder.path("empty file.md")), "");

    auto cancelled = call_command(test, "artifact_download_markdown", {{"content", "x"}, {"fileName", "y.md"}});
    ASSERT_TRUE(cancelled.ok());
    // Cancelling is a success with a null answer, which lets the caller tell it from a failed
    // save.
    EXPECT_TRUE(cancelled->is_null());
    EXPECT_EQ(test.app.save_suggestions, (std::vector<std::string>{"x.md", "y.md"}));
    // The single entry is the file from the first save; the cancelled call must not create
    // anything.
    EXPECT_EQ(folder_entries(folder.root()).size(), 1u);
}

TEST(TransfersSaveFlow, RefusedLocation) {
    TestContext test;
    test.app.save_answers.push_back("smb://server/share/a.md");
    auto refused = call_command(test, "artifact_download_markdown", {{"content", "x"}, {"fileName", "a.md"}});
    ASSERT_FALSE(refused.ok());
    // Only the prefix is fixed here; the reason that follows it is left open.
    EXPECT_TRUE(refused.error().starts_with("Could not resolve the save location: ")) << refused.error();
}

// Runs in a child that, when the tests run as root (who may write anywhere), becomes "nobody" first.
TEST(TransfersSaveFlow, UnwritableFolderKeepsTheOldFile) {
    // The files are made before the fork so that the parent can inspect them afterwards. Mode 0555
    // does two things: it lets another user enter a folder that mkdtemp created as 0700, and it
    // stops that user from adding or replacing entries in it.
    TempFolder folder;
    const std::string target = folder.write("report.pdf", "old content");
    ::chmod(target.c_str(), 0644);
    ::chmod(folder.root().c_str(), 0555);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports only through its exit status, since a failed expectation recorded in its
    // own memory would not reach the parent. Leaving with _exit also skips destructors, so the
    // child's copy of TempFolder does not delete the folder the parent still has to check.
    if (child == 0) {
        // The group is changed first because a process that has given up root may no longer change
        // it. Exit status 3 marks a failure of this step, apart from the 1 for a wrong answer.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        TestContext test;
        test.app.save_answers.push_back(target);
        auto saved = call_command(test, "artifact_download_markdown", {{"content", "new"}, {"fileName", "report.pdf"}});
        ::_exit(!saved.ok() && saved.error() == "Could not write " + target + ": Permission denied (os error 13)" ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // WEXITSTATUS means something only for a child that exited normally, so a child killed by a
    // signal stops the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "expected \"Could not write <path>: Permission denied (os error 13)\"";
    EXPECT_EQ(file_content(target), "old content");
    // A temporary file left beside the target would show up as a second entry.
    EXPECT_EQ(folder_entries(folder.root()), std::vector<std::string>{"report.pdf"});
}

// A write that fails halfway (the file-size limit stands in for a full disk) must leave the old
// file whole and no temporary file behind. Runs in a child so the limit stays there.
TEST(TransfersSaveFlow, FailedWriteKeepsTheOldFile) {
    // Calls write_file_replacing directly, without a panel or a command, because only the
    // replacing step matters here.
    TempFolder folder;
    const std::string target = folder.write("export.pdf", "old content");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are both 4 bytes, so the 42-byte content can be written only in part
        // before the next write fails. SIGXFSZ is ignored beforehand because its default action
        // would kill the child; when ignored, the write returns EFBIG, number 27 on Linux.
        rlimit limit{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto written = write_file_replacing(target, "new content that is longer than four bytes");
        ::_exit(!written.ok() && written.error().find("(os error 27)") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write should fail with EFBIG";
    // The old text survives only if the new content is completed elsewhere before it takes the
    // target's place.
    EXPECT_EQ(file_content(target), "old content");
    EXPECT_EQ(folder_entries(folder.root()), std::vector<std::string>{"export.pdf"});
}

// The target exists but is a folder, so a file can't replace it. The message must carry the path
// and the system's error number; which number it is stays open.
TEST(TransfersSaveFlow, TargetThatIsAFolderFailsWithTheSystemText) {
    TempFolder folder;
    ::mkdir(folder.path("sub").c_str(), 0700);
    auto written = write_to_location(folder.path("sub"), "x");
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(written.error().starts_with("Could not write " + folder.path("sub") + ": ")) << written.error();
    EXPECT_NE(written.error().find("(os error "), std::string::npos);
    // The folder itself must remain, with no temporary file next to it.
    EXPECT_EQ(folder_entries(folder.root()), std::vector<std::string>{"sub"});
}

// --- exports

ScriptedTransport::Answer export_answer(const Json& body) { return ScriptedTransport::json(200, to_compact_json(body)); }

// Drives the decoder through a whole export, so the rows also fix how its faults reach the caller.
// In "aGVsbG8=" seven symbols carry 42 bits for 5 bytes, and the 2 spare bits must be zero: "8" is
// 111100 and passes, "9" is 111101 and is refused at offset 6. Line breaks, spaces and the
// URL-safe "-" are refused too.
TEST(TransfersExports, StrictBase64) {
    struct Case {
        std::string_view encoded;
        std::optional<std::string_view> bytes;  // nothing: the decode fails with `fault`
        std::string_view fault;
    } cases[] = {
        {"aGVsbG8=", "hello", ""},
        {"AAEC/w==", std::string_view("\x00\x01\x02\xff", 4), ""},
        {"", "", ""},
        {"aGVsbG8", std::nullopt, "the padding is missing or wrong"},
        {"aGVsbG8==", std::nullopt, "the padding is missing or wrong"},
        {"aGVs\nbG8=", std::nullopt, "unexpected byte 0x0a at offset 4"},
        {" aGVsbG8=", std::nullopt, "unexpected byte 0x20 at offset 0"},
        {"aGVsbG9=", std::nullopt, "the last symbol at offset 6 has bits set beyond the data"},
        {"aGVsbG8-", std::nullopt, "unexpected byte 0x2d at offset 7"},
    };
    for (const auto& c : cases) {
        TestContext test;
        test.sign_in();
        TempFolder folder;
        test.http.answers.push_back(export_answer({{"base64", c.encoded}, {"filename", "out.docx"}}));
        // A panel answer is queued for the failing rows as well, so only the command's own order
        // of steps keeps the panel closed there: it decodes first and asks for a location
        // afterwards.
        test.app.save_answers.push_back(folder.path("out.docx"));
        auto saved = call_command(test, "artifact_export", {{"projectUuid", "p"}, {"cuid", "c"}, {"format", "docx"}});
        if (c.bytes) {
            ASSERT_TRUE(saved.ok()) << c.encoded << ": " << saved.error();
            EXPECT_EQ(file_content(folder.path("out.docx")), *c.bytes);
        } else {
            ASSERT_FALSE(saved.ok()) << c.encoded;
            EXPECT_TRUE(saved.error().starts_with("Could not decode the exported file: invalid base64: ")) << saved.error();
            EXPECT_NE(saved.error().find(c.fault), std::string::npos) << saved.error();
            EXPECT_TRUE(test.app.save_suggestions.empty()) << "no panel for a file that cannot be decoded";
        }
    }
}

// A missing name or one that isn't a string falls back to a default, which is "Research Export"
// for project_export and "Document" for the other two. An empty string counts as a given name and
// stays empty. A name with folders in it is cut to its last component.
TEST(TransfersExports, SuggestedNames) {
    struct Case {
        std::string_view command;
        Json filename;  // null: the key is left out
        std::string_view suggested;
    } cases[] = {
        {"project_export", nullptr, "Research Export"},
        {"project_report_export", nullptr, "Document"},
        {"artifact_export", nullptr, "Document"},
        {"artifact_export", 7, "Document"},
        {"artifact_export", "", ""},
        {"project_export", "Acme - Research.pdf", "Acme - Research.pdf"},
        {"project_export", "../../../home/u/.profile", ".profile"},
        {"project_report_export", "reports/2026/Q1.docx", "Q1.docx"},
    };
    for (const auto& c : cases) {
        TestContext test;
        test.sign_in();
        // "eA==" is the single byte "x", the smallest content that still needs padding.
        Json answer = {{"base64", "eA=="}};
        if (!c.filename.is_null())
            answer["filename"] = c.filename;
        test.http.answers.push_back(export_answer(answer));
        // One set of arguments serves all three commands, so each of them must accept keys it has
        // no use for. No panel answer is queued, which the scripted panel treats as a cancel.
        auto saved = call_command(test, c.command,
                                  {{"projectUuid", "p"}, {"reportUuid", "r"}, {"cuid", "c"}, {"format", "pdf"}});
        ASSERT_TRUE(saved.ok()) << saved.error();
        EXPECT_TRUE(saved->is_null()) << "cancelled";
        EXPECT_EQ(test.app.save_suggestions, std::vector<std::string>{std::string(c.suggested)}) << c.filename;
    }
}

// project_export sends its projectUuid under the key "uuid", while the other two keep the
// argument's name. The report export sends itemIndex in both rows: null when it was not given, and
// 0 as 0, so a zero index is not mistaken for a missing one.
TEST(TransfersExports, RequestShapesAndTimeouts) {
    struct Case {
        std::string_view command;
        Json args;
        std::string_view path;
        Json body;
        int timeout;
    } cases[] = {
        {"project_export", {{"projectUuid", "abc"}, {"format", "pdf"}}, "/v1/projects/export",
         {{"uuid", "abc"}, {"format", "pdf"}}, 600},
        {"project_report_export", {{"projectUuid", "p"}, {"reportUuid", "r"}, {"format", "docx"}},
         "/v1/projects/report/export", {{"projectUuid", "p"}, {"reportUuid", "r"}, {"format", "docx"}, {"itemIndex", nullptr}}, 120},
        {"project_report_export", {{"projectUuid", "p"}, {"reportUuid", "r"}, {"format", "pdf"}, {"itemIndex", 0}},
         "/v1/projects/report/export", {{"projectUuid", "p"}, {"reportUuid", "r"}, {"format", "pdf"}, {"itemIndex", 0}}, 120},
        {"artifact_export", {{"projectUuid", "p"}, {"cuid", "c"}, {"format", "pdf"}}, "/v1/artifacts/export",
         {{"projectUuid", "p"}, {"cuid", "c"}, {"format", "pdf"}}, 120},
    };
    for (const auto& c : cases) {
        TestContext test;
        test.sign_in();
        // Empty Base64 is a valid file of no bytes, so the command gets as far as the panel and
        // ends in a cancel, not in an error.
        test.http.answers.push_back(export_answer({{"base64", ""}}));
        auto saved = call_command(test, c.command, c.args);
        ASSERT_TRUE(saved.ok()) << saved.error();
        // This has to stop the test, as the next line takes the first request by index.
        ASSERT_EQ(test.http.requests.size(), 1u);
        const auto& request = test.http.requests[0];
        EXPECT_EQ(path_and_query(request), c.path);
        // Comparing parsed JSON ignores key order and spacing but still catches a missing or an
        // extra key.
        EXPECT_EQ(Json::parse(request.body), c.body);
        EXPECT_EQ(request.timeout, std::chrono::seconds(c.timeout));
    }
}

// Covers a missing key, a value of the wrong type, an answer that isn't an object and a 204
// without a body. They share one error text, unlike an empty "base64" string, which counts as a
// file.
TEST(TransfersExports, AnswersWithoutAFileOpenNoPanel) {
    const ScriptedTransport::Answer answers[] = {
        ScriptedTransport::json(200, R"({"filename":"a.pdf"})"),
        ScriptedTransport::json(200, R"({"base64":12})"),
        ScriptedTransport::json(200, R"([])"),
        HttpResponse{204, {}, "", ""},
    };
    for (const auto& answer : answers) {
        TestContext test;
        test.sign_in();
        test.http.answers.push_back(answer);
        auto saved = call_command(test, "project_export", {{"projectUuid", "p"}, {"format", "pdf"}});
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error(), "The server did not return a file");
        EXPECT_TRUE(test.app.save_suggestions.empty());
    }
}

TEST(TransfersExports, ServiceFailuresPassThroughUnchanged) {
    TestContext test;  // signed out: nothing is sent
    auto saved = call_command(test, "artifact_export", {{"projectUuid", "p"}, {"cuid", "c"}, {"format", "pdf"}});
    ASSERT_FALSE(saved.ok());
    // The text arrives without a prefix, whereas decoding and writing failures get a "Could not
    // ..." in front.
    EXPECT_EQ(saved.error(), "not signed in");
    EXPECT_TRUE(test.http.requests.empty());
    EXPECT_TRUE(test.app.save_suggestions.empty());
}

}  // namespace
}  // namespace tavlo::testing
