// The plugins' decisions that need no desktop: which launch arguments are deep links, which
// intercepted links leave the app, what the open panel is asked for and answers, the remembered
// notification decision, and the argument vector GApplication gets.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/linux/deep_link_plugin.h"
#include "platform/linux/launch_arguments.h"
#include "platform/linux/notifications.h"
#include "platform/linux/open_dialog.h"
#include "platform/linux/opener_plugin.h"

namespace tavlo::platform {
namespace {

const Json kDeepLinkSettings = Json::parse(R"({"desktop": {"schemes": ["tavlo"]}})");

TEST(DeepLinkNotice, KeepsUrlsOfTheConfiguredSchemesExactlyAndInOrder) {
    auto schemes = configured_schemes(kDeepLinkSettings);
    ASSERT_EQ(schemes, std::vector<std::string>{"tavlo"});

    std::vector<std::string> uris{"tavlo://auth/callback?code=a%20b&state=x#f", "file:///home/u/--help",
                                  "https://example.com/", "TAVLO://auth/second", "tavlo:", "tavlo-x://y", "://nothing"};
    EXPECT_EQ(deep_link_notice(uris, schemes),
              R"(["tavlo://auth/callback?code=a%20b&state=x#f","TAVLO://auth/second","tavlo:"])");
    std::vector<std::string> none{"file:///tmp/a", "relative"};
    // With no match the result is no notice at all rather than an empty list.
    EXPECT_EQ(deep_link_notice(none, schemes), std::nullopt);
    // Settings that are null or hold a string where a list belongs give no schemes instead of an
    // error.
    EXPECT_TRUE(configured_schemes(Json()).empty());
    EXPECT_TRUE(configured_schemes(Json::parse(R"({"desktop": {"schemes": "tavlo"}})")).empty());
}

TEST(LinkInterception, OnlyTheFourSchemesLeaveTheApp) {
    struct Case {
        const char* url;
        std::optional<std::string> opened;
    };
    const Case cases[] = {
        {"https://example.com/a?b#c", "https://example.com/a?b#c"},
        {"HTTP://Example.COM", "http://example.com/"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"tel:+15550100", "tel:+15550100"},
        {"javascript:alert(1)", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"tavlo://auth/callback?code=1", std::nullopt},
        {"data:text/html,x", std::nullopt},
        {"/relative", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(intercepted_link_to_open(c.url), c.opened) << c.url;
    // The injected script checks the same four schemes.
    EXPECT_NE(link_interception_script().find("['http:', 'https:', 'mailto:', 'tel:']"), std::string_view::npos);
}

TEST(OpenDialog, ReadsTheUploadFilterWithEveryCaseOfItsExtensions) {
    auto options = read_open_dialog_options(Json::parse(R"({"options": {"multiple": true, "filters": [
        {"name": "PDF, Word, Excel, PowerPoint, TXT, CSV",
         "extensions": ["pdf", "docx", "xls", "xlsx", "pptx", "txt", "csv"]}]}})"));
    ASSERT_TRUE(options.ok()) << options.error();
    EXPECT_TRUE(options->multiple);
    EXPECT_FALSE(options->directory);
    ASSERT_EQ(options->filters.size(), 1u);
    EXPECT_EQ(options->filters[0].name, "PDF, Word, Excel, PowerPoint, TXT, CSV");
    // Each letter becomes a bracket pair holding both cases, so a case-sensitive glob still finds
    // REPORT.PDF. There is one pattern per extension, hence seven below.
    EXPECT_EQ(options->filters[0].patterns.front(), "*.[pP][dD][fF]");
    EXPECT_EQ(options->filters[0].patterns.size(), 7u);

    // Dots inside an extension stay literal, and a lone * remains the match-everything pattern
    // instead of turning into *.*. Brackets are glob syntax, so each is wrapped in a set of its
    // own: in a[1] the [ becomes [[] and the ] becomes []], while the digit is left as it is.
    EXPECT_EQ(extension_pattern("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
    EXPECT_EQ(extension_pattern("*"), "*");
    EXPECT_EQ(extension_pattern("a[1]"), "*.[aA][[]1[]]");

    // Absent or null options mean the defaults, whereas a value of the wrong type below is
    // refused.
    EXPECT_TRUE(read_open_dialog_options(Json::object()).ok());
    EXPECT_TRUE(read_open_dialog_options(Json::parse(R"({"options": null})")).ok());
    for (const char* bad : {R"({"options": 3})", R"({"options": {"multiple": "yes"}})",
                            R"({"options": {"filters": [{"name": "x"}]}})",
                            R"({"options": {"filters": [{"name": "x", "extensions": [1]}]}})"}) {
        auto refused = read_open_dialog_options(Json::parse(bad));
        EXPECT_FALSE(refused.ok()) << bad;
        if (!refused.ok()) {
            EXPECT_TRUE(refused.error().starts_with("dialog open: ")) << refused.error();
        }
    }
}

// An empty selection gives null in both modes. Otherwise the flag decides the shape, not the
// number of paths: one path is still a list when several were allowed, and a plain string when
// not.
TEST(OpenDialog, AnswersNullAListOrOnePath) {
    EXPECT_EQ(open_dialog_answer({}, true), Json());
    EXPECT_EQ(open_dialog_answer({}, false), Json());
    EXPECT_EQ(open_dialog_answer({"/a", "/b c"}, true), Json::parse(R"(["/a", "/b c"])"));
    EXPECT_EQ(open_dialog_answer({"/a"}, true), Json::parse(R"(["/a"])"));
    EXPECT_EQ(open_dialog_answer({"/a"}, false), Json("/a"));
}

TEST(NotificationPermissionStore, RemembersTheDecisionAndReadsAnythingElseAsUndecided) {
    // The process id keeps simultaneous runs apart, and the removal clears what an earlier process
    // with the same id may have left.
    auto folder = std::filesystem::temp_directory_path() / ("tavlo-notify-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    // The app subfolder does not exist yet, so loading must cope with a missing path and the first
    // save must create it.
    NotificationPermissionStore store((folder / "app" / "notification-permission.json").string());
    EXPECT_EQ(store.load(), NotificationPermission::Undecided);
    ASSERT_TRUE(store.save(NotificationPermission::Denied).ok());
    EXPECT_EQ(store.load(), NotificationPermission::Denied);
    // A second store on the same path sees the decision, which proves it was read from disk and
    // not from memory.
    EXPECT_EQ(NotificationPermissionStore(store.path()).load(), NotificationPermission::Denied);
    ASSERT_TRUE(store.save(NotificationPermission::Granted).ok());
    EXPECT_EQ(store.load(), NotificationPermission::Granted);
    // "Undecided" is never written over a decision.
    ASSERT_TRUE(store.save(NotificationPermission::Undecided).ok());
    EXPECT_EQ(store.load(), NotificationPermission::Granted);

    for (const char* text : {"", "not json", "[]", R"({"notifications": "maybe"})", R"({"notifications": true})"}) {
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before load reads it.
        std::ofstream(store.path(), std::ios::trunc) << text;
        EXPECT_EQ(store.load(), NotificationPermission::Undecided) << text;
    }
    std::filesystem::remove_all(folder);
}

// The program path is replaced by the application id, and -- is inserted before the remaining
// arguments, so --help counts as a file or URI. With nothing to pass on there is no separator.
// count() leaves out the closing null pointer: three inputs give 4, with the null at index 4.
TEST(ApplicationArguments, EverythingAfterTheProgramIsAFileOrUriNeverAnOption) {
    ApplicationArguments none("ai.tavlo.desktop", {"/usr/bin/tavlo"});
    ASSERT_EQ(none.count(), 1);
    EXPECT_STREQ(none.data()[0], "ai.tavlo.desktop");
    EXPECT_EQ(none.data()[1], nullptr);

    ApplicationArguments some("ai.tavlo.desktop", {"/usr/bin/tavlo", "--help", "tavlo://auth/callback?code=1"});
    ASSERT_EQ(some.count(), 4);
    EXPECT_STREQ(some.data()[1], "--");
    EXPECT_STREQ(some.data()[2], "--help");
    EXPECT_STREQ(some.data()[3], "tavlo://auth/callback?code=1");
    EXPECT_EQ(some.data()[4], nullptr);

    // These read the running test process itself, so only their presence can be checked.
    auto own = process_arguments();
    ASSERT_FALSE(own.empty());
    EXPECT_FALSE(executable_path().empty());
}

}  // namespace
}  // namespace tavlo::platform
