/*
 * Follows a sign-in from the PKCE values and the authorization URL through the token exchange to
 * the stored session. start_sign_in keeps a verifier and state and opens the browser;
 * handle_callback later trades the code and that verifier for tokens, saves them, fills the cache,
 * announces the change and asks for focus. The exchange is tied to the session generation passed
 * in, so a sign-out that happens meanwhile wins. Failures on the way become auth:error events and
 * leave no tokens behind.
 */
#include <gtest/gtest.h>

#include "auth/sign_in.h"
#include "auth/access_token.h"
#include "common/url.h"
#include "support/fakes.h"

namespace tavlo {
namespace {

using testing::ScriptedTransport;
using testing::TestContext;
using Answer = ScriptedTransport::Answer;

// Accepts the URL variant of base64 without padding: an "=", "+" or "/" makes it false. An empty
// string passes, which is why the lengths are checked separately.
bool is_base64url(const std::string& text) {
    return text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
           std::string::npos;
}

// The values are random, so length and alphabet are checked over 20 rounds; the fixed pair at the
// end pins the transform itself. An S256 challenge is a 32-byte SHA-256 digest, and 256 bits at 6
// bits a character need 43 characters without padding.
TEST(Pkce, LengthsAlphabetAndTheKnownChallenge) {
    for (int i = 0; i < 20; ++i) {
        auto pending = new_pending_sign_in();
        EXPECT_EQ(pending.verifier.size(), 43u);
        EXPECT_EQ(pending.state.size(), 22u);
        EXPECT_EQ(code_challenge(pending.verifier).size(), 43u);
        EXPECT_TRUE(is_base64url(pending.verifier) && is_base64url(pending.state) &&
                    is_base64url(code_challenge(pending.verifier)));
    }
    EXPECT_EQ(code_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

// Comparing the whole URL pins the order of the parameters as well as their encoding. Form rules
// apply: the spaces in the scope become "+", and ":" and "/" become %3A and %2F, while "-" and "_"
// in the state stay as they are.
TEST(Pkce, AuthorizationUrlParametersInOrderAndFormEncoded) {
    const AuthConfig config = AuthConfig::load({"auth.example.test", "api.example.test", "site.example.test"});
    auto url = authorization_url(config, {"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk", "st-_1"});
    ASSERT_TRUE(url.ok());
    EXPECT_EQ(*url,
              "https://auth.example.test/oauth/authorize?response_type=code&client_id=tavloDesktop0001"
              "&redirect_uri=tavlo%3A%2F%2Fauth%2Fcallback&scope=email+profile+user%3Aorg%3Aread+offline_access"
              "&state=st-_1&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&code_challenge_method=S256");
}

// The hosts are given in the order auth, API, site, and a port stays part of its host.
TEST(AuthConfig, ComposedFromTheHosts) {
    const AuthConfig config = AuthConfig::load({"a.test:1", "b.test:2", "c.test"});
    EXPECT_EQ(config.token_url, "https://a.test:1/oauth/token");
    EXPECT_EQ(config.userinfo_url, "https://a.test:1/oauth/userinfo");
    EXPECT_EQ(config.api_base + "/v1/billing/plans", "https://b.test:2/v1/billing/plans");
    EXPECT_EQ(config.client_id.size(), 16u);
    auto authorize = parse_url(config.authorize_url);
    ASSERT_TRUE(authorize.ok());
    EXPECT_EQ(authorize->scheme, "https");
    // The parameters are added later by authorization_url, so the configured address must come
    // without a query of its own.
    EXPECT_FALSE(authorize->query);
}

// Ports tell the addresses apart: the page opened in the browser moves to 47815 over http, and the
// token and userinfo URLs stay on the auth host's 47810.
TEST(AuthConfig, OnlyTheBrowsersSignInPageMovesToTheLocalFlavoursOrigin) {
    ServiceHosts hosts{"127.0.0.1:47810", "127.0.0.1:47811", "127.0.0.1:47813"};
    hosts.sign_in_page_origin = "http://127.0.0.1:47815";
    const AuthConfig config = AuthConfig::load(hosts);
    EXPECT_EQ(config.authorize_url, "http://127.0.0.1:47815/oauth/authorize");
    // Everything the app calls itself stays on TLS.
    EXPECT_EQ(config.token_url, "https://127.0.0.1:47810/oauth/token");
    EXPECT_EQ(config.userinfo_url, "https://127.0.0.1:47810/oauth/userinfo");
    EXPECT_EQ(config.api_base, "https://127.0.0.1:47811");
}

class SignIn : public ::testing::Test {
protected:
    // Queues one answer and enters at handle_callback with a fixed code and verifier, skipping the
    // redirect checks. The generation is read just before the call, so it is current unless the
    // answer itself changes the session. The callers read the results straight away, without
    // joining the executor.
    void exchange(Answer answer) {
        t.http.answers.push_back(std::move(answer));
        handle_callback(t.context, "the code", "VER", t.auth.session.generation());
    }
    TestContext t;
};

TEST_F(SignIn, StartKeepsThePendingSignInAndOpensTheBrowser) {
    ASSERT_TRUE(start_sign_in(t.context).ok());
    auto pending = t.auth.pending.get();
    ASSERT_TRUE(pending);
    ASSERT_EQ(t.app.opened_urls.size(), 1u);
    // The URL must carry the challenge computed from the kept verifier; otherwise the later
    // exchange, which sends that verifier, could not match it.
    EXPECT_NE(t.app.opened_urls[0].find("&state=" + pending->state + "&code_challenge=" + code_challenge(pending->verifier)),
              std::string::npos);

    t.app.open_url_error = "no handler for https";
    auto second = start_sign_in(t.context);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error(), "could not open browser: no handler for https");
    EXPECT_NE(t.auth.pending.get()->state, pending->state);  // replaced, and kept although the browser failed
}

// The expiry is stored as an absolute time: expires_in 600 on a test clock at 1800000000 gives
// 1800000600, the same in the store and in the event. The scope in the answer is not stored.
TEST_F(SignIn, ExchangeStoresAnnouncesAndFocuses) {
    exchange(ScriptedTransport::json(200, R"({"access_token":"A","refresh_token":"R","expires_in":600,"scope":"x"})"));
    ASSERT_EQ(t.http.requests.size(), 1u);
    const auto& request = t.http.requests[0];
    EXPECT_EQ(request.body,
              "grant_type=authorization_code&code=the+code&redirect_uri=tavlo%3A%2F%2Fauth%2Fcallback"
              "&client_id=tavloDesktop0001&code_verifier=VER");
    EXPECT_EQ(request.headers, (HttpHeaders{{"content-type", "application/x-www-form-urlencoded"}}));
    // The request carries the code and the verifier, so it may not go out over plain http.
    EXPECT_EQ(request.schemes, AllowedSchemes::HttpsOnly);
    EXPECT_EQ(t.credentials.secret, R"({"access_token":"A","refresh_token":"R","expires_at":1800000600})");
    EXPECT_EQ(t.auth.tokens.get()->access_token, "A");
    ASSERT_EQ(t.app.events.size(), 1u);
    EXPECT_EQ(t.app.events[0].name, "auth:changed");
    EXPECT_EQ(t.app.events[0].payload, (Json{{"signedIn", true}, {"expiresAt", 1800000600}}));
    EXPECT_EQ(t.app.focus_requests, 1);
}

struct ExchangeFailure {
    const char* name;
    Answer answer;
    std::string message;
};

// The refused body is passed on byte for byte, spacing and newline included, unlike the reprinted
// JSON of the session commands. For a failed connection both the cause ": refused" and the query
// "?secret=1" are left out, so nothing from the query reaches the message.
TEST_F(SignIn, ExchangeFailuresBecomeAuthErrors) {
    const ExchangeFailure cases[] = {
        {"rejected, body exactly as received", ScriptedTransport::json(400, "{\"error\": \"invalid_grant\"}\n"),
         "token endpoint returned 400 Bad Request: {\"error\": \"invalid_grant\"}\n"},
        {"no answer, causes left out",
         HttpFailure{"could not connect to https://x/oauth/token?secret=1: refused", false, false,
                     "could not connect to https://x/oauth/token?secret=1"},
         "token request failed: could not connect to https://x/oauth/token"},
        {"answer without access token", ScriptedTransport::json(200, R"({"refresh_token":"R"})"),
         "token response parse failed: error decoding response body"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        t.app.events.clear();
        exchange(c.answer);
        ASSERT_EQ(t.app.events.size(), 1u);
        EXPECT_EQ(t.app.events[0].name, "auth:error");
        EXPECT_EQ(t.app.events[0].payload, Json(c.message));
        // True if either place holds tokens, so this one check covers the store and the cache.
        EXPECT_FALSE(t.credentials.secret || t.auth.tokens.get());
    }
}

// When the body is lost, the status already received decides the text: 200 gives a parse failure,
// 500 gives the status with an empty body.
TEST_F(SignIn, BodyLostAfterTheHeadKeepsTheStatusDistinction) {
    int head = 200;
    t.http.responder = [&](const HttpRequest& request) -> Answer {
        // The responder has to report the head itself before it returns the failure, since the
        // failure carries no status. head is captured by reference, so changing it below changes
        // the next answer.
        request.on_head(head, {});
        return HttpFailure{"connection cut", true, false};
    };
    EXPECT_EQ(request_tokens(t.context, AuthConfig::load(t.hosts), {}).error(),
              "token response parse failed: connection cut");
    head = 500;
    EXPECT_EQ(request_tokens(t.context, AuthConfig::load(t.hosts), {}).error(),
              "token endpoint returned 500 Internal Server Error: ");
}

// The cache is filled only after the store has accepted the tokens. A failed save therefore leaves
// the app signed out, with one error event and no focus request.
TEST_F(SignIn, SaveFailureLeavesTheCacheAndSendsNoChange) {
    t.credentials.write_error = "Couldn't access platform secure storage: no bus";
    exchange(ScriptedTransport::json(200, R"({"access_token":"A"})"));
    ASSERT_EQ(t.app.events.size(), 1u);
    EXPECT_EQ(t.app.events[0].payload, Json("keychain: Couldn't access platform secure storage: no bus"));
    EXPECT_FALSE(t.auth.tokens.get());
    EXPECT_EQ(t.app.focus_requests, 0);
}

// The generation is read before the request starts and sign_out runs while it is under way, so the
// tokens arrive for a session that is over. They are dropped without an error event.
TEST_F(SignIn, SignOutDuringTheExchangeIsNotUndone) {
    t.http.responder = [&](const HttpRequest&) -> Answer {
        EXPECT_TRUE(sign_out(t.context).ok());
        return ScriptedTransport::json(200, R"({"access_token":"A","refresh_token":"R"})");
    };
    handle_callback(t.context, "C", "V", t.auth.session.generation());
    EXPECT_FALSE(t.credentials.secret || t.auth.tokens.get());
    ASSERT_EQ(t.app.events.size(), 1u);  // the sign-out's own announcement only
    EXPECT_EQ(t.app.events[0].payload, (Json{{"signedIn", false}, {"expiresAt", nullptr}}));
}

// The answer names no user, so a profile cached earlier might belong to another account and has to
// go.
TEST_F(SignIn, CompletedSignInDropsAnEarlierAccountsProfile) {
    t.auth.profile.set(Json{{"name", "Earlier"}});
    exchange(ScriptedTransport::json(200, R"({"access_token":"A"})"));
    EXPECT_FALSE(t.auth.profile.get());
}

}  // namespace
}  // namespace tavlo
