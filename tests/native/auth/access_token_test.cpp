/*
 * Checks how access tokens are handed out, renewed and dropped, with a fake clock, transport,
 * credential store and event record held together in TestContext. A test puts tokens in the memory
 * cache (t.auth.tokens) or the store (t.credentials.secret), queues an answer or installs a
 * responder, then calls valid_access_token, sign_out or current_status. It then compares the
 * returned value, the cache, the store and the events. The central distinction is between a
 * refresh that the service refuses, which ends the session, and one that merely fails, which must
 * leave it intact.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "auth/access_token.h"
#include "auth/token_json.h"
#include "auth/token_store.h"
#include "support/fakes.h"

namespace tavlo {
namespace {

using testing::ScriptedTransport;
using testing::TestContext;
using Answer = ScriptedTransport::Answer;

class AccessToken : public ::testing::Test {
protected:
    // Signed in with tokens expiring `seconds_left` from now.
    void sign_in_expiring_in(int64_t seconds_left, std::optional<std::string> refresh = "R1") {
        // Only the cache is filled. A test that cares about the store sets t.credentials.secret
        // itself.
        t.auth.tokens.set(StoredTokens{"A1", std::move(refresh), static_cast<uint64_t>(t.clock.now + seconds_left)});
    }
    // The payload of auth:error is a bare string, not an object; get would throw on any other
    // type.
    std::vector<std::string> error_events() {
        std::vector<std::string> out;
        for (const auto& e : t.app.events_named("auth:error"))
            out.push_back(e.payload.get<std::string>());
        return out;
    }
    TestContext t;
};

TEST_F(AccessToken, RefreshesAtSixtySecondsButNotSixtyOne) {
    // The limit is inclusive: with 61 seconds left the token is returned without a request, with
    // 60 it is renewed first.
    sign_in_expiring_in(61);
    EXPECT_EQ(*valid_access_token(t.context), "A1");
    EXPECT_TRUE(t.http.requests.empty());

    sign_in_expiring_in(60);
    t.http.answers.push_back(ScriptedTransport::json(200, R"({"access_token":"A2","expires_in":120})"));
    EXPECT_EQ(*valid_access_token(t.context), "A2");
    ASSERT_EQ(t.http.requests.size(), 1u);
    const auto& request = t.http.requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, "https://127.0.0.1:9/oauth/token");
    EXPECT_EQ(request.body, "grant_type=refresh_token&refresh_token=R1&client_id=tavloDesktop0001");
    for (const auto& [name, value] : request.headers)
        EXPECT_NE(name, "authorization");
    // The answer brought no refresh token, so R1 is carried over. The expiry is the fake clock's
    // 1800000000 plus the 120 seconds of expires_in.
    EXPECT_EQ(t.credentials.secret, R"({"access_token":"A2","refresh_token":"R1","expires_at":1800000120})");
    EXPECT_TRUE(t.app.events.empty());  // a refresh announces nothing
}

TEST_F(AccessToken, RotatedRefreshTokenReplacesTheOldOne) {
    sign_in_expiring_in(0);
    t.http.answers.push_back(ScriptedTransport::json(200, R"({"access_token":"A2","refresh_token":"R2"})"));
    EXPECT_EQ(*valid_access_token(t.context), "A2");
    // Without expires_in an hour is assumed: 1800000000 + 3600 = 1800003600.
    EXPECT_EQ(t.credentials.secret, R"({"access_token":"A2","refresh_token":"R2","expires_at":1800003600})");
    EXPECT_EQ(t.auth.tokens.get()->refresh_token, std::optional<std::string>("R2"));
}

TEST_F(AccessToken, StoredTokensAreUsedWithoutBeingCached) {
    // The cache is empty here, so the token has to come from the store.
    t.credentials.secret = write_token_json({"K", std::string("R"), static_cast<uint64_t>(t.clock.now + 3600)});
    EXPECT_EQ(*valid_access_token(t.context), "K");
    EXPECT_FALSE(t.auth.tokens.get().has_value());
    // Removing the stored item is enough to sign out, because the call before did not keep a copy
    // in the cache.
    t.credentials.secret.reset();
    EXPECT_EQ(valid_access_token(t.context).error(), "not signed in");
}

// One row of a failure table: the name labels the trace, the answer is what the token endpoint
// returns, and the error is the exact text expected from valid_access_token.
struct FailureCase {
    const char* name;
    Answer answer;
    std::string error;
};

TEST_F(AccessToken, ARefusedRefreshEndsTheSession) {
    const FailureCase cases[] = {
        {"invalid grant", ScriptedTransport::json(400, R"({"error":"invalid_grant"})"),
         R"(token refresh failed (token endpoint returned 400 Bad Request: {"error":"invalid_grant"}) — sign in again)"},
        {"unauthorized client", ScriptedTransport::json(401, R"({"error":"invalid_client"})"),
         R"(token refresh failed (token endpoint returned 401 Unauthorized: {"error":"invalid_client"}) — sign in again)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        t.app.events.clear();
        // Each pass ends the session, so the next one has to sign in again.
        sign_in_expiring_in(10);
        // The content does not matter here; the test only checks that the item is gone afterwards.
        t.credentials.secret = "stored";
        t.http.answers.push_back(c.answer);
        EXPECT_EQ(valid_access_token(t.context).error(), c.error);
        EXPECT_EQ(error_events(), std::vector<std::string>{"Your session expired — sign in again."});
        EXPECT_FALSE(t.auth.tokens.get().has_value());
        EXPECT_FALSE(t.credentials.secret.has_value());
        // The end of the session is announced by auth:error alone, without an auth:changed event
        // beside it.
        EXPECT_TRUE(t.app.events_named("auth:changed").empty());
    }
    // The status decides even when the body is lost after it.
    sign_in_expiring_in(10);
    // The responder reports a 403 head and then fails as if the connection broke. The status from
    // on_head is enough to count as a refusal, and the error text has an empty place where the
    // body would be.
    t.http.responder = [](const HttpRequest& request) -> Answer {
        request.on_head(403, {});
        return HttpFailure{"connection reset", true, false};
    };
    EXPECT_EQ(valid_access_token(t.context).error(),
              "token refresh failed (token endpoint returned 403 Forbidden: ) — sign in again");
    EXPECT_FALSE(t.auth.tokens.get().has_value());
}

// A network that blinks at the wrong minute must not cost the user their session.
TEST_F(AccessToken, ARefreshWithoutARefusalKeepsTheSessionAndTriesAgainNextTime) {
    // Not every 4xx status is a refusal: 408 and 429 say nothing against the refresh token, so
    // they are treated like a server error or a lost connection. A 200 answer without an access
    // token keeps the session too.
    const FailureCase cases[] = {
        {"no answer", HttpFailure{"connection refused", false, false},
         "token refresh failed (token request failed: connection refused)"},
        {"server error", HttpResponse{502, {}, "<html>bad gateway</html>", ""},
         "token refresh failed (token endpoint returned 502 Bad Gateway: <html>bad gateway</html>)"},
        {"unknown status", HttpResponse{599, {}, "odd", ""},
         "token refresh failed (token endpoint returned 599 <unknown status code>: odd)"},
        {"time-out", ScriptedTransport::json(408, "{}"), "token refresh failed (token endpoint returned 408 Request Timeout: {})"},
        {"throttled", ScriptedTransport::json(429, "{}"),
         "token refresh failed (token endpoint returned 429 Too Many Requests: {})"},
        {"unreadable answer", ScriptedTransport::json(200, R"({"token":"x"})"),
         "token refresh failed (token response parse failed: error decoding response body)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        t.app.events.clear();
        t.http.requests.clear();
        sign_in_expiring_in(10);
        // The store gets the same tokens as the cache, so the comparison below would notice any
        // rewrite or removal.
        const std::string stored = write_token_json(*t.auth.tokens.get());
        t.credentials.secret = stored;
        t.http.answers.push_back(c.answer);
        EXPECT_EQ(valid_access_token(t.context).error(), c.error);
        EXPECT_TRUE(t.app.events.empty());
        EXPECT_EQ(t.auth.tokens.get()->refresh_token, std::optional<std::string>("R1"));
        EXPECT_EQ(t.credentials.secret, std::optional<std::string>(stored));

        t.http.answers.push_back(ScriptedTransport::json(200, R"({"access_token":"A2","expires_in":120})"));
        EXPECT_EQ(*valid_access_token(t.context), "A2");
        // One failed request and one successful one: a call does not retry by itself, the next
        // call does.
        EXPECT_EQ(t.http.requests.size(), 2u);
    }
}

TEST_F(AccessToken, DueTokenWithoutRefreshTokenCannotBeRenewed) {
    // Five seconds left makes the token due, but without a refresh token there is nothing to renew
    // it with.
    sign_in_expiring_in(5, std::nullopt);
    t.credentials.secret = "stored";
    const std::string text = "Your session can't be renewed — sign in again.";
    EXPECT_EQ(valid_access_token(t.context).error(), text);
    EXPECT_EQ(error_events(), std::vector<std::string>{text});
    EXPECT_FALSE(t.credentials.secret.has_value());
    // The session ends without asking the service at all.
    EXPECT_TRUE(t.http.requests.empty());
    // The explanation is given once; after that the user counts as signed out.
    EXPECT_EQ(valid_access_token(t.context).error(), "not signed in");
}

TEST_F(AccessToken, SaveFailureAfterRefreshKeepsTheNewTokensInMemory) {
    sign_in_expiring_in(0);
    t.credentials.write_error = "Platform secure storage failure: denied";
    t.http.answers.push_back(ScriptedTransport::json(200, R"({"access_token":"A2","refresh_token":"R2"})"));
    // The refresh itself worked, but the call still reports that the new tokens could not be
    // stored.
    EXPECT_EQ(valid_access_token(t.context).error(), "keychain: Platform secure storage failure: denied");
    EXPECT_TRUE(error_events().empty());
    // The old refresh token may be spent: the session continues on the new tokens.
    EXPECT_EQ(*valid_access_token(t.context), "A2");
    // The second call was served from memory, so the service was asked once in total.
    EXPECT_EQ(t.http.requests.size(), 1u);
}

TEST_F(AccessToken, SignOutDuringRefreshStaysSignedOut) {
    sign_in_expiring_in(0);
    // The responder runs in the middle of the refresh, so the sign-out falls between the request
    // and its answer. The answer holds good tokens, and storing them would sign the user in again.
    // A non-recursive lock held during the request and also needed by sign_out would hang here.
    t.http.responder = [&](const HttpRequest&) -> Answer {
        EXPECT_TRUE(sign_out(t.context).ok());
        return ScriptedTransport::json(200, R"({"access_token":"A2","refresh_token":"R2"})");
    };
    EXPECT_EQ(valid_access_token(t.context).error(), "not signed in");
    EXPECT_FALSE(t.auth.tokens.get().has_value());
    EXPECT_FALSE(t.credentials.secret.has_value());
    EXPECT_EQ(current_status(t.auth, t.credentials).signed_in, false);
    // The single event comes from sign_out; dropping the late answer adds none.
    ASSERT_EQ(t.app.events.size(), 1u);
    EXPECT_EQ(t.app.events[0].name, "auth:changed");
    EXPECT_EQ(t.app.events[0].payload, (Json{{"signedIn", false}, {"expiresAt", nullptr}}));
}

TEST_F(AccessToken, OverlappingCallsShareOneRefresh) {
    // The service rotates refresh tokens: a second refresh with R1 would be rejected and end the session.
    sign_in_expiring_in(0);
    // Starts as a failure, so a thread that never stored its result cannot pass as a success.
    Result<std::string> second = fail("not run");
    std::thread other;
    std::atomic<int> calls{0};
    t.http.responder = [&](const HttpRequest& request) -> Answer {
        // This plays the rotating service: only the first request with R1 is honoured. A second
        // one gets invalid_grant, which would clear the session and raise auth:error.
        if (calls++ > 0 || request.body.find("refresh_token=R1") == std::string::npos)
            return ScriptedTransport::json(400, R"({"error":"invalid_grant"})");
        // Started from inside the responder, so the first call is certainly still waiting for its
        // answer.
        other = std::thread([&] { second = valid_access_token(t.context); });
        // Let the second call arrive while this refresh is in flight (it shares the result either way).
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return ScriptedTransport::json(200, R"({"access_token":"A2","refresh_token":"R2"})");
    };
    auto first = valid_access_token(t.context);
    // The join has to come before second is read, because the other thread writes it without a
    // lock.
    other.join();
    EXPECT_EQ(*first, "A2");
    EXPECT_EQ(*second, "A2");
    EXPECT_EQ(t.http.requests.size(), 1u);
    EXPECT_TRUE(t.app.events.empty());
}

TEST_F(AccessToken, SignOutDropsEverythingAndAnnouncesIt) {
    t.sign_in();
    t.credentials.secret = "stored";
    t.auth.pending.set(PendingSignIn{"V", "S"});
    t.auth.profile.set(Json{{"name", "Ada"}});
    EXPECT_TRUE(sign_out(t.context).ok());
    // One test for four things: anything left in the token, pending or profile cache or in the
    // store makes the expression true.
    EXPECT_FALSE(t.auth.tokens.get() || t.auth.pending.get() || t.auth.profile.get() || t.credentials.secret);
    ASSERT_EQ(t.app.events.size(), 1u);
    EXPECT_EQ(to_compact_json(t.app.events[0].payload), R"({"expiresAt":null,"signedIn":false})");
}

TEST_F(AccessToken, SignOutReportsStoredTokensThatCouldNotBeRemoved) {
    t.sign_in();
    // The expiry 77 marks the stored tokens, so the announced status shows whether it came from
    // the store or from the cache.
    t.credentials.secret = write_token_json({"K", std::nullopt, 77});
    t.credentials.remove_error = "Couldn't access platform secure storage: locked";
    auto result = sign_out(t.context);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "keychain: Couldn't access platform secure storage: locked");
    ASSERT_EQ(t.app.events.size(), 1u);
    // The cached tokens are gone but the stored ones could not be removed, so the event truthfully
    // says still signed in, with the stored expiry.
    EXPECT_EQ(t.app.events[0].payload, (Json{{"signedIn", true}, {"expiresAt", 77}}));
}

TEST_F(AccessToken, StatusReadsTheCacheThenTheStore) {
    EXPECT_EQ(current_status(t.auth, t.credentials).to_json(), (Json{{"signedIn", false}, {"expiresAt", nullptr}}));
    // The refresh token is a number, which makes the whole item unreadable, and that counts as
    // signed out.
    t.credentials.secret = R"({"access_token":"K","refresh_token":5,"expires_at":1})";
    EXPECT_FALSE(current_status(t.auth, t.credentials).signed_in);
    EXPECT_TRUE(t.credentials.secret.has_value());  // an unreadable item is left in place
    // A missing refresh token is acceptable, unlike one of the wrong type. The expiry of 1 is long
    // past, yet the status is still signed in: it tells whether tokens exist, not whether they are
    // fresh.
    t.credentials.secret = R"({"access_token":"K","expires_at":1})";
    EXPECT_EQ(current_status(t.auth, t.credentials).to_json(), (Json{{"signedIn", true}, {"expiresAt", 1}}));
    t.sign_in();
    t.credentials.secret.reset();
    // With the store empty the expiry can only come from the cache, where t.sign_in puts tokens
    // that last a day (86400 seconds).
    EXPECT_EQ(current_status(t.auth, t.credentials).expires_at, static_cast<uint64_t>(t.clock.now + 86'400));
}

}  // namespace
}  // namespace tavlo
