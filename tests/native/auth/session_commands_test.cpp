/*
 * Runs the session commands against a fake app, transport and credential store and checks the JSON
 * or error text they return. The first tests pin how a server's answer becomes a record with fixed
 * keys; the fixture tests then call the commands, with sign_in supplying the token and queued
 * answers or a responder playing the server. user_profile and whoami both fetch with that token
 * but word some failures differently. A fetched profile is cached unless a sign-out happens while
 * the request runs.
 */
#include <gtest/gtest.h>

#include "auth/session_commands.h"
#include "shell/command_table.h"
#include "support/fakes.h"

namespace tavlo {
namespace {

using testing::ScriptedTransport;
using testing::TestContext;
using Answer = ScriptedTransport::Answer;

const CommandArgs kNoArgs{"test", Json::object()};

// A name is trimmed, Unicode spaces included, and used if anything is left. A blank or non-string
// name falls back to the given and family names: a no-break space as name with "Ada" and "
// Lovelace" plus an em space gives "Ada Lovelace". Either part may be missing. A blank email
// becomes null, and claims that are not an object give a record of nulls.
TEST(SessionRecords, ProfileClaimRules) {
    struct Case {
        Json claims;
        Json expected;
    };
    const Case cases[] = {
        {{{"name", " \t"}, {"given_name", "Ada"}}, {{"name", "Ada"}, {"email", nullptr}, {"avatarUrl", nullptr}}},
        {{{"name", "\u00a0"}, {"given_name", "Ada"}, {"family_name", "  Lovelace\u2003"}},
         {{"name", "Ada Lovelace"}, {"email", nullptr}, {"avatarUrl", nullptr}}},
        {{{"name", 5}, {"family_name", "Lovelace"}}, {{"name", "Lovelace"}, {"email", nullptr}, {"avatarUrl", nullptr}}},
        {{{"name", nullptr}, {"email", " ada@example.test "}, {"picture", "https://img.test/a.png"}},
         {{"name", nullptr}, {"email", "ada@example.test"}, {"avatarUrl", "https://img.test/a.png"}}},
        {{{"name", " Ada L "}, {"given_name", "X"}, {"email", ""}}, {{"name", "Ada L"}, {"email", nullptr}, {"avatarUrl", nullptr}}},
        {Json::array({1}), {{"name", nullptr}, {"email", nullptr}, {"avatarUrl", nullptr}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(profile_from_claims(c.claims), c.expected) << c.claims.dump();
}

// Nothing is converted: the number 3 as scopeKind becomes null and the string "true" as canRead
// becomes false, the value that grants nothing. An empty string has the right type and is kept as
// it is.
TEST(SessionRecords, SessionInfoTakesOnlyValuesOfTheRightType) {
    const Json answer = {{"orgUuid", ""}, {"workspaceUuid", "w"}, {"scopeKind", 3}, {"canRead", "true"}, {"canWrite", true}};
    EXPECT_EQ(session_info_from(answer), (Json{{"orgUuid", ""},
                                               {"workspaceUuid", "w"},
                                               {"scopeKind", nullptr},
                                               {"canRead", false},
                                               {"canWrite", true},
                                               {"raw", answer}}));
    // An answer that is not an object must not throw, and raw still holds it unchanged.
    EXPECT_EQ(session_info_from(Json("x"))["raw"], Json("x"));
}

class SessionCommands : public ::testing::Test {
protected:
    TestContext t;
};

TEST_F(SessionCommands, SiteLinks) {
    t.hosts.site_host = "site.test";
    EXPECT_EQ(*open_sign_up(kNoArgs, t.context), Json(nullptr));
    EXPECT_EQ(*open_help(kNoArgs, t.context), Json(nullptr));
    EXPECT_EQ(t.app.opened_urls, (std::vector<std::string>{"https://site.test/sign-up", "https://site.test"}));
    // The failing open_help reports the app's own text behind a fixed prefix.
    t.app.open_url_error = "no browser";
    EXPECT_EQ(open_help(kNoArgs, t.context).error(), "could not open browser: no browser");
}

TEST_F(SessionCommands, SiteLinksOfTheLocalFlavourOpenItsBrowserOrigin) {
    t.hosts.site_host = "127.0.0.1:47813";
    t.hosts.site_origin = "http://127.0.0.1:47816";
    ASSERT_TRUE(open_sign_up(kNoArgs, t.context).ok());
    ASSERT_TRUE(open_help(kNoArgs, t.context).ok());
    EXPECT_EQ(t.app.opened_urls,
              (std::vector<std::string>{"http://127.0.0.1:47816/sign-up", "http://127.0.0.1:47816"}));
}

TEST_F(SessionCommands, ProfileIsFetchedOnceAndCached) {
    // Without a token the command fails before anything is sent.
    EXPECT_EQ(user_profile(kNoArgs, t.context).error(), "not signed in");
    EXPECT_TRUE(t.http.requests.empty());

    t.sign_in("tok");
    t.http.answers.push_back(ScriptedTransport::json(200, R"({"name":"Ada","email":"a@x.test"})"));
    const Json expected = {{"name", "Ada"}, {"email", "a@x.test"}, {"avatarUrl", nullptr}};
    // One answer is queued for two calls, so the second has to come from the cache; the request
    // count below confirms it.
    EXPECT_EQ(*user_profile(kNoArgs, t.context), expected);
    EXPECT_EQ(*user_profile(kNoArgs, t.context), expected);
    ASSERT_EQ(t.http.requests.size(), 1u);
    EXPECT_EQ(t.http.requests[0].url, "https://127.0.0.1:9/oauth/userinfo");
    EXPECT_EQ(t.http.requests[0].headers, (HttpHeaders{{"authorization", "Bearer tok"}}));
    EXPECT_EQ(t.http.requests[0].timeout, std::chrono::seconds(30));
}

// The caller still gets the profile it asked for, but storing it would leave the signed-out user's
// data in the cache for whoever signs in next.
TEST_F(SessionCommands, ProfileFetchedAcrossASignOutIsNotCached) {
    t.sign_in();
    // Signing out from inside the responder places it exactly between the sending of the request
    // and the handling of its answer, without threads.
    t.http.responder = [&](const HttpRequest&) -> Answer {
        EXPECT_EQ(*sign_out(kNoArgs, t.context), Json(nullptr));
        return ScriptedTransport::json(200, R"({"name":"Ada"})");
    };
    EXPECT_EQ((*user_profile(kNoArgs, t.context))["name"], "Ada");
    EXPECT_FALSE(t.auth.profile.get());
}

// One transport answer and the text each of the two commands must make of it.
struct FetchFailure {
    const char* name;
    Answer answer;
    std::string profile_error;
    std::string session_error;
};

// An expectation ending in ": " fixes only the text's start (the rest is the JSON parser's wording);
// any other must match whole.
std::string expected_part(const std::string& actual, const std::string& expected) {
    // The actual text is cut to the length of the expected prefix before the comparison. If it is
    // shorter than that, substr returns all of it and the comparison fails as it should.
    const bool prefix_only = expected.size() >= 2 && expected.compare(expected.size() - 2, 2, ": ") == 0;
    return prefix_only ? actual.substr(0, expected.size()) : actual;
}

// The body is parsed before the status is judged, so a 502 with HTML reports a parse failure and
// not the status. A 403 with JSON is printed from the parsed value, which puts key a before z. For
// a failed connection the profile text leaves out the cause ": refused" while the session text
// keeps it.
TEST_F(SessionCommands, FetchFailureTexts) {
    const FetchFailure cases[] = {
        {"JSON error answer", ScriptedTransport::json(403, R"({"z":1,"a":"no"})"),
         R"(userinfo endpoint returned 403 Forbidden: {"a":"no","z":1})",
         R"(session endpoint returned 403 Forbidden: {"a":"no","z":1})"},
        {"HTML error page", HttpResponse{502, {}, "<html>bad gateway</html>", ""}, "profile response parse failed: ",
         "session response parse failed: "},
        {"204 without a body", HttpResponse{204, {}, "", ""}, "profile response parse failed: ",
         "session response parse failed: "},
        {"no answer", HttpFailure{"connect failed: refused", false, false, "connect failed"},
         "profile request failed: connect failed", "session request failed: connect failed: refused"},
        {"body cut", HttpFailure{"timed out", true, true}, "profile response parse failed: timed out",
         "session response parse failed: timed out"},
    };
    // One sign-in serves all rows, because a failed fetch leaves the token usable and caches no
    // profile that could answer the next row.
    t.sign_in();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        t.http.answers.push_back(c.answer);
        auto profile = user_profile(kNoArgs, t.context);
        ASSERT_FALSE(profile.ok());
        EXPECT_EQ(expected_part(profile.error(), c.profile_error), c.profile_error);
        EXPECT_FALSE(t.auth.profile.get());
        // The first command used up the queued answer, so the same one is queued again for the
        // second.
        t.http.answers.push_back(c.answer);
        auto session = whoami(kNoArgs, t.context);
        ASSERT_FALSE(session.ok());
        EXPECT_EQ(expected_part(session.error(), c.session_error), c.session_error);
    }
}

// The session endpoint is on the API host, while the profile comes from the auth host; in this
// context both have the same address, so only the path tells them apart.
TEST_F(SessionCommands, WhoamiAsksTheSessionEndpoint) {
    t.sign_in("tok");
    t.http.answers.push_back(ScriptedTransport::json(200, R"({"orgUuid":"o","canRead":true})"));
    auto info = whoami(kNoArgs, t.context);
    ASSERT_TRUE(info.ok());
    EXPECT_EQ((*info)["orgUuid"], "o");
    EXPECT_EQ((*info)["canRead"], true);
    ASSERT_EQ(t.http.requests.size(), 1u);
    EXPECT_EQ(t.http.requests[0].method, "GET");
    EXPECT_EQ(t.http.requests[0].url, "https://127.0.0.1:9/v1/session");
    EXPECT_EQ(t.http.requests[0].timeout, std::chrono::seconds(30));
}

// Signing out while already signed out succeeds. Only a store that cannot remove its secret makes
// it fail, with "keychain: " put before the store's text.
TEST_F(SessionCommands, StatusAndSignOutCommands) {
    EXPECT_EQ(*auth_status(kNoArgs, t.context), (Json{{"signedIn", false}, {"expiresAt", nullptr}}));
    EXPECT_EQ(*sign_out(kNoArgs, t.context), Json(nullptr));
    t.credentials.remove_error = "Platform secure storage failure: x";
    EXPECT_EQ(sign_out(kNoArgs, t.context).error(), "keychain: Platform secure storage failure: x");
}

// The two commands that wait for an HTTP answer, as the tests above show, must be Async; the
// others here are Sync.
TEST_F(SessionCommands, RegisteredWithTheirDispatch) {
    for (const char* name : {"open_sign_up", "open_help", "auth_status", "sign_out", "start_sign_in"})
        EXPECT_EQ(find_command(name)->dispatch, Dispatch::Sync) << name;
    for (const char* name : {"user_profile", "whoami"})
        EXPECT_EQ(find_command(name)->dispatch, Dispatch::Async) << name;
}

}  // namespace
}  // namespace tavlo
