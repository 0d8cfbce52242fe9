// The navigation decisions as a table, and the one-answer guarantee of page calls.

#include <gtest/gtest.h>

#include "platform/linux/call_dispatcher.h"
#include "platform/linux/navigation_policy.h"

namespace tavlo::platform {
namespace {

// Frame permissions come from the frame-src list. It names the two Stripe hosts but not 'self', so
// the application pages are allowed through the origin given to NavigationRules.
constexpr const char* kPolicy =
    "default-src 'self'; script-src 'self' https://js.stripe.com; frame-src https://js.stripe.com "
    "https://hooks.stripe.com; connect-src ipc: http://ipc.localhost https://api.stripe.com";

TEST(NavigationRules, DecidesEachKindOfNavigation) {
    NavigationRules rules("tavlo-app://localhost", kPolicy);
    struct Case {
        const char* url;
        Initiator initiator;
        NavigationVerdict expected;
    } cases[] = {
        {"tavlo-app://localhost/index.html", Initiator::Script, NavigationVerdict::Allow},
        {"tavlo-app://localhost/", Initiator::User, NavigationVerdict::Allow},
        {"tavlo-app://localhost.evil/index.html", Initiator::Script, NavigationVerdict::Refuse},
        {"tavlo-app://other/index.html", Initiator::Script, NavigationVerdict::Refuse},
        {"about:blank", Initiator::Script, NavigationVerdict::Allow},
        {"https://js.stripe.com/v3/frame.html", Initiator::Script, NavigationVerdict::Allow},
        {"https://hooks.stripe.com:443/redirect", Initiator::Script, NavigationVerdict::Allow},
        {"https://hooks.stripe.com:8443/redirect", Initiator::Script, NavigationVerdict::Refuse},
        {"http://js.stripe.com/", Initiator::Script, NavigationVerdict::Refuse},
        {"https://example.com/", Initiator::User, NavigationVerdict::OpenExternally},
        {"http://example.com/", Initiator::User, NavigationVerdict::OpenExternally},
        {"https://example.com/", Initiator::Script, NavigationVerdict::Refuse},
        {"file:///etc/passwd", Initiator::User, NavigationVerdict::Refuse},
        {"data:text/html,<p>x</p>", Initiator::User, NavigationVerdict::Refuse},
        {"mailto:someone@example.com", Initiator::User, NavigationVerdict::Refuse},
        {"javascript:alert(1)", Initiator::User, NavigationVerdict::Refuse},
        {"tavlo://auth/callback?code=x", Initiator::User, NavigationVerdict::Refuse},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules.navigation(c.url, c.initiator), c.expected) << c.url;
}

// There is no initiator here, so the scheme decides, without regard to letter case. Even the
// application's own page is refused a second window.
TEST(NavigationRules, NewWindowsGoToTheBrowserOnlyForWebLinks) {
    NavigationRules rules("tavlo-app://localhost", kPolicy);
    EXPECT_EQ(rules.new_window("https://example.com/a"), NavigationVerdict::OpenExternally);
    EXPECT_EQ(rules.new_window("HTTP://example.com/a"), NavigationVerdict::OpenExternally);
    EXPECT_EQ(rules.new_window("file:///tmp/x"), NavigationVerdict::Refuse);
    EXPECT_EQ(rules.new_window("tavlo-app://localhost/index.html"), NavigationVerdict::Refuse);
}

// This check is stricter than navigation(): about:blank and the Stripe page are allowed there, yet
// neither may be the main document. The origin must also be followed by a slash, so the bare
// origin fails.
TEST(NavigationRules, MainFrameKeepsTheApplicationOrigin) {
    NavigationRules rules("tavlo-app://localhost", kPolicy);
    EXPECT_TRUE(rules.main_frame_document("tavlo-app://localhost/index.html"));
    EXPECT_FALSE(rules.main_frame_document("https://js.stripe.com/v3/"));
    EXPECT_FALSE(rules.main_frame_document("about:blank"));
    EXPECT_FALSE(rules.main_frame_document("tavlo-app://localhost"));
}

// A different policy changes the answers: data: is refused under kPolicy but allowed here because
// frame-src lists it. A port in a source must match exactly, so 4000 passes and 4001 does not.
TEST(NavigationRules, FrameSourcesFollowThePolicy) {
    NavigationRules rules("tavlo-app://localhost", "default-src 'self'; frame-src 'self' data: http://127.0.0.1:4000");
    EXPECT_EQ(rules.navigation("data:text/html,x", Initiator::Script), NavigationVerdict::Allow);
    EXPECT_EQ(rules.navigation("http://127.0.0.1:4000/frame.html", Initiator::Script), NavigationVerdict::Allow);
    EXPECT_EQ(rules.navigation("http://127.0.0.1:4001/frame.html", Initiator::Script), NavigationVerdict::Refuse);
}

TEST(AnswerExactlyOnce, AnswersOnceAndFallsBackWhenDropped) {
    std::vector<std::string> answers;
    // Errors get a prefix so that both outcomes fit in one list and their order can be compared.
    auto record = [&](Result<Json> outcome) { answers.push_back(outcome.ok() ? outcome->dump() : "error: " + outcome.error()); };
    {
        // The inner block matters, because leaving it destroys the resolver. This one has already
        // answered 1, so neither the second call nor the destruction adds an entry. The next
        // resolver is destroyed unused and gives the fallback error.
        Resolver resolve = answer_exactly_once(record, "dropped");
        resolve(Json(1));
        resolve(Json(2));
    }
    { Resolver resolve = answer_exactly_once(record, "dropped"); }
    EXPECT_EQ(answers, (std::vector<std::string>{"1", "error: dropped"}));
}

}  // namespace
}  // namespace tavlo::platform
