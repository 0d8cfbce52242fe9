/*
 * Feeds sign-in redirect URLs to handle_deep_link and handle_open_urls and checks what they leave
 * behind: app events, token requests and whether the pending sign-in survives. A PendingSignIn
 * with verifier V and state S is set first, so a redirect completes only when it carries state S.
 * The calls may leave work on the executor, so the tests join it before they read results.
 * Requests are answered by a responder that accepts the exchange.
 */
#include <gtest/gtest.h>

#include "auth/deep_link.h"
#include "common/form_encoding.h"
#include "support/fakes.h"

namespace tavlo {
namespace {

using testing::TestContext;

// One redirect and its expected outcome. An empty errors list together with a nullopt exchanged
// means the URL is ignored in silence.
struct DeepLinkCase {
    const char* name;
    std::string url;
    bool pending_before;
    std::vector<std::string> errors;         // "auth:error" payloads, in order
    // nullopt means no request may go out at all. A value is the code after URL decoding, so
    // a%2Fb+c in the URL is expected here as a/b c.
    std::optional<std::string> exchanged;    // the code sent to the token endpoint
    // Stays true after a refusal, because only a redirect with the matching state may use the
    // sign-in up.
    bool pending_after;
};

class DeepLink : public ::testing::Test {
protected:
    // Gives a valid token response to whatever is asked, so a redirect that reaches the exchange
    // ends in auth:changed.
    void SetUp() override {
        t.http.responder = [](const HttpRequest&) -> testing::ScriptedTransport::Answer {
            return testing::ScriptedTransport::json(200, R"({"access_token":"A","expires_in":600})");
        };
    }
    TestContext t;
};

// Returns the last value of a repeated key, and nullopt when the key is absent, so a field that
// was not sent can be told from one sent empty.
std::optional<std::string> form_value(const std::string& body, const std::string& key) {
    std::optional<std::string> found;
    for (auto& [k, v] : form_decode(body))
        if (k == key)
            found = v;
    return found;
}

// The rows also fix which check wins. With error=access_denied, code=C and state=S the decline is
// reported and nothing is exchanged, so an error outranks a code. The same error with state=X is
// dropped silently.
TEST_F(DeepLink, HandleDeepLinkTable) {
    const std::string declined = "sign-in was declined: access_denied";
    const std::string missing = "sign-in callback was missing code or state";
    const std::string mismatch = "sign-in callback failed a security check (state mismatch)";
    const DeepLinkCase cases[] = {
        {"matching redirect", "tavlo://auth/callback?code=C1&state=S", true, {}, "C1", false},
        {"other path under auth", "tavlo://auth/elsewhere/x?code=C2&state=S", true, {}, "C2", false},
        {"upper-case scheme", "TAVLO://auth/callback?code=C3&state=S", true, {}, "C3", false},
        {"escapes and plus decoded", "tavlo://auth/callback?code=a%2Fb+c&state=S", true, {}, "a/b c", false},
        {"empty code still exchanged", "tavlo://auth/callback?code=&state=S", true, {}, "", false},
        {"repeated keys: last wins", "tavlo://auth/callback?state=X&code=old&code=C4&state=S", true, {}, "C4", false},
        {"other host", "tavlo://evil/callback?code=C&state=S", true, {}, std::nullopt, true},
        {"host in capitals", "tavlo://AUTH/callback?code=C&state=S", true, {}, std::nullopt, true},
        {"https scheme", "https://auth/callback?code=C&state=S", true, {}, std::nullopt, true},
        {"not a URL", "callback?code=C&state=S", true, {}, std::nullopt, true},
        {"error with matching state", "tavlo://auth/callback?error=access_denied&code=C&state=S", true, {declined},
         std::nullopt, true},
        {"error without state", "tavlo://auth/callback?error=access_denied", true, {}, std::nullopt, true},
        {"error with another state", "tavlo://auth/callback?error=access_denied&state=X", true, {}, std::nullopt, true},
        {"missing state", "tavlo://auth/callback?code=C", true, {missing}, std::nullopt, true},
        {"missing code", "tavlo://auth/callback?state=S", true, {missing}, std::nullopt, true},
        {"state mismatch keeps the genuine sign-in", "tavlo://auth/callback?code=C&state=T", true, {mismatch},
         std::nullopt, true},
        {"state differing only in length", "tavlo://auth/callback?code=C&state=SS", true, {mismatch}, std::nullopt, true},
        {"no sign-in pending", "tavlo://auth/callback?code=C&state=S", false, {}, std::nullopt, false},
        {"unsolicited error while signed in", "tavlo://auth/callback?error=x", false, {}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One context serves the whole table, so events, requests and the pending sign-in are
        // reset for each row; otherwise the counts below would include earlier rows. Tokens saved
        // by an earlier row stay in place.
        t.app.events.clear();
        t.http.requests.clear();
        t.auth.pending.set(c.pending_before ? std::optional(PendingSignIn{"V", "S"}) : std::nullopt);

        handle_deep_link(t.context, c.url);
        t.executor.join_all();

        std::vector<std::string> errors;
        for (const auto& e : t.app.events_named("auth:error"))
            errors.push_back(e.payload.get<std::string>());
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(t.auth.pending.get().has_value(), c.pending_after);
        if (c.exchanged) {
            ASSERT_EQ(t.http.requests.size(), 1u);
            EXPECT_EQ(form_value(t.http.requests[0].body, "code"), c.exchanged);
            // The URL carries no verifier, so V can only have come from the pending sign-in.
            EXPECT_EQ(form_value(t.http.requests[0].body, "code_verifier"), std::optional<std::string>("V"));
            EXPECT_EQ(t.app.events_named("auth:changed").size(), 1u);
        } else {
            EXPECT_TRUE(t.http.requests.empty());
            EXPECT_TRUE(t.app.events_named("auth:changed").empty());
        }
    }
}

// Both redirects arrive before the executor is joined. One of them must take the pending sign-in
// for itself; the other then finds none and ends quietly, so the same code is not sent twice.
TEST_F(DeepLink, OnlyOneOfTwoRedirectsTakesTheSignIn) {
    t.auth.pending.set(PendingSignIn{"V", "S"});
    handle_deep_link(t.context, "tavlo://auth/callback?code=C&state=S");
    handle_deep_link(t.context, "tavlo://auth/callback?code=C&state=S");
    t.executor.join_all();
    EXPECT_EQ(t.http.requests.size(), 1u);
    EXPECT_TRUE(t.app.events_named("auth:error").empty());
}

TEST_F(DeepLink, OpenUrlsHandsEachUrlOnInOrder) {
    t.auth.pending.set(PendingSignIn{"V", "S"});
    // The first (wrong state) is refused without disturbing the sign-in; the second completes it.
    handle_open_urls(t.context, R"(["tavlo://auth/callback?code=C&state=T","tavlo://auth/callback?code=C&state=S"])");
    t.executor.join_all();
    // The order of events shows the order of handling: had the matching URL gone first, it would
    // have used up the sign-in and left no state for the other to mismatch.
    ASSERT_EQ(t.app.events.size(), 2u);
    EXPECT_EQ(t.app.events[0].name, "auth:error");
    EXPECT_EQ(t.app.events[1].name, "auth:changed");
}

// The first two notices begin with a URL that would complete the sign-in by itself, so the whole
// notice has to be checked before any element is acted on. The rest are not arrays of strings at
// all: a bare string, an object, cut-off JSON, no text, and bytes that are not UTF-8.
TEST_F(DeepLink, OpenUrlsIgnoresAWholeNoticeWithOneBadElement) {
    for (const char* notice : {R"(["tavlo://auth/callback?code=C&state=S","not a url"])",
                               R"(["tavlo://auth/callback?code=C&state=S",5])", R"("tavlo://auth/callback?code=C&state=S")",
                               R"({"url":"tavlo://auth/callback?code=C&state=S"})", "[", "", "\xff\xfe"}) {
        SCOPED_TRACE(notice);
        t.auth.pending.set(PendingSignIn{"V", "S"});
        handle_open_urls(t.context, notice);
        t.executor.join_all();
        EXPECT_TRUE(t.app.events.empty());
        EXPECT_TRUE(t.http.requests.empty());
        EXPECT_TRUE(t.auth.pending.get().has_value());
    }
}

}  // namespace
}  // namespace tavlo
