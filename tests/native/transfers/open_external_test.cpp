// open_external: only web addresses are opened, and the browser gets the address that was checked.

#include <gtest/gtest.h>

#include "transfers_test_support.h"

namespace tavlo::testing {
namespace {

// Each row gets its own TestContext, so opened_urls holds only what that row's call opened. The
// accepted rows pin the normalised text: scheme and host in lower case, outer spaces trimmed, the
// default port 80 dropped, a space in the path written as %20, and a non-ASCII host turned into
// punycode.
TEST(TransfersOpenExternal, WebAddressesOnly) {
    struct Case {
        // The non-ASCII row splits its literal in two, because a hex escape takes every hex digit
        // after it and would swallow the "c" that follows \xBC.
        std::string_view url;
        std::optional<std::string_view> opened;  // nothing: refused with `error`
        std::string_view error;
    } cases[] = {
        {"https://example.com/a?b=c#d", "https://example.com/a?b=c#d", ""},
        {"HTTPS://Example.COM/report", "https://example.com/report", ""},
        {"  http://example.com:80/a b ", "http://example.com/a%20b", ""},
        {"https://b\xC3\xBC" "cher.de/preise", "https://xn--bcher-kva.de/preise", ""},
        {"https://xn--a.com/", std::nullopt, "not a valid URL"},
        {"/relative/path", std::nullopt, "not a valid URL"},
        {"", std::nullopt, "not a valid URL"},
        {"file:///etc/passwd", std::nullopt, "refusing to open a file link"},
        {"mailto:someone@example.com", std::nullopt, "refusing to open a mailto link"},
        {"JavaScript:alert(1)", std::nullopt, "refusing to open a javascript link"},
    };
    for (const auto& c : cases) {
        TestContext test;
        auto result = call_command(test, "open_external", {{"url", c.url}});
        if (c.opened) {
            ASSERT_TRUE(result.ok()) << c.url << ": " << result.error();
            EXPECT_TRUE(result->is_null());
            EXPECT_EQ(test.app.opened_urls, std::vector<std::string>{std::string(*c.opened)});
        } else {
            ASSERT_FALSE(result.ok()) << c.url;
            EXPECT_EQ(result.error(), c.error);
            // A refusal has to come before the opener is reached, so an error together with an
            // opened address would still fail here.
            EXPECT_TRUE(test.app.opened_urls.empty());
        }
    }
}

TEST(TransfersOpenExternal, OpenerFailureIsTheAnswer) {
    TestContext test;
    // The opener's text must come back word for word, without a prefix.
    test.app.open_url_error = "no application is registered for https links";
    auto result = call_command(test, "open_external", {{"url", "https://example.com"}});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "no application is registered for https links");
}

}  // namespace
}  // namespace tavlo::testing
