#include <gtest/gtest.h>

#include "manifest/access.h"

namespace tavlo {
namespace {

enum class Expect { Allowed, Refused };

TEST(AccessAuthority, AllowsOnlyGrantedCommandsFromTheMainWindowsOwnPage) {
    const auto authority = AccessAuthority::compiled();
    struct Case {
        std::string_view command;
        std::string_view window;
        CallOrigin origin;
        Expect expect;
    } cases[] = {
        {"plugin:dialog|open", "main", CallOrigin::Local, Expect::Allowed},
        {"plugin:dialog|save", "main", CallOrigin::Local, Expect::Allowed},
        {"plugin:event|listen", "main", CallOrigin::Local, Expect::Allowed},
        {"plugin:updater|download_and_install", "main", CallOrigin::Local, Expect::Allowed},
        {"plugin:process|restart", "main", CallOrigin::Local, Expect::Allowed},
        {"plugin:window|internal_toggle_maximize", "main", CallOrigin::Local, Expect::Allowed},
        // Granted rows, but the wrong window or a foreign page.
        {"plugin:dialog|open", "settings", CallOrigin::Local, Expect::Refused},
        {"plugin:dialog|open", "main2", CallOrigin::Local, Expect::Refused},
        {"plugin:dialog|open", "", CallOrigin::Local, Expect::Refused},
        {"plugin:dialog|open", "main", CallOrigin::Remote, Expect::Refused},
        // No grant: outside the granted sets, or never granted.
        {"plugin:dialog|message", "main", CallOrigin::Local, Expect::Refused},
        {"plugin:process|exit", "main", CallOrigin::Local, Expect::Refused},
        {"plugin:opener|open_url", "main", CallOrigin::Local, Expect::Refused},
        {"plugin:deep-link|get_current", "main", CallOrigin::Local, Expect::Refused},
        {"plugin:window|set_title", "main", CallOrigin::Local, Expect::Refused},
        {"plugin:window|start_dragging", "main", CallOrigin::Local, Expect::Allowed},
        {"plugin:window|start_dragging", "main", CallOrigin::Remote, Expect::Refused},
        {"plugin:webview|create_webview", "main", CallOrigin::Local, Expect::Refused},
        // Byte-exact keys.
        {"plugin:Dialog|open", "main", CallOrigin::Local, Expect::Refused},
        {"plugin:dialog|Open", "main", CallOrigin::Local, Expect::Refused},
        {"plugin:dialog|open ", "main", CallOrigin::Local, Expect::Refused},
        {"plugin:dialog", "main", CallOrigin::Local, Expect::Refused},
        // The application's own commands: from its own page only.
        {"billing_plans", "main", CallOrigin::Local, Expect::Allowed},
        {"billing_plans", "main", CallOrigin::Remote, Expect::Refused},
        {"no_such_command", "main", CallOrigin::Local, Expect::Allowed},  // the router answers "not found"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " from " + std::string(c.window) +
                     (c.origin == CallOrigin::Local ? " (local)" : " (remote)"));
        CallSite site{c.window, "", c.origin, c.origin == CallOrigin::Local ? "" : "https://evil.example/"};
        auto result = authority.check(c.command, site);
        EXPECT_EQ(result.ok(), c.expect == Expect::Allowed);
        if (!result.ok())
            EXPECT_EQ(result.error(), "command " + std::string(c.command) + " not allowed");
    }
}

TEST(AccessAuthority, TableHoldsTheResolvedCapabilityOnly) {
    const auto authority = AccessAuthority::compiled();
    // The 115 rows of the capability, and the title strip's window drag.
    EXPECT_EQ(authority.allowed().size(), 116u);
    EXPECT_TRUE(authority.allowed().contains("plugin:window|start_dragging"));
    EXPECT_TRUE(authority.denied().empty());
    for (const auto& [key, grants] : authority.allowed()) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(AccessAuthority::is_plugin_command(key));
        ASSERT_EQ(grants.size(), 1u);
        EXPECT_EQ(grants[0].context, CallOrigin::Local);
        ASSERT_EQ(grants[0].windows.size(), 1u);
        EXPECT_EQ(grants[0].windows[0].text(), "main");
        EXPECT_TRUE(grants[0].webviews.empty());
    }
}

TEST(AccessAuthority, LabelPatternsMatchWholeLabels) {
    EXPECT_TRUE(LabelPattern("main").matches("main"));
    EXPECT_FALSE(LabelPattern("main").matches("main-2"));
    EXPECT_FALSE(LabelPattern("main").matches("Main"));
    EXPECT_TRUE(LabelPattern("main-*").matches("main-2"));
    EXPECT_TRUE(LabelPattern("m?in").matches("main"));
    EXPECT_FALSE(LabelPattern("main-*").matches("main"));
}

}  // namespace
}  // namespace tavlo
