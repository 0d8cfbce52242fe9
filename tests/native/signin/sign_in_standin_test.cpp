// The whole browser sign-in against the local stand-in, over real HTTPS: start_sign_in opens the
// authorization URL, a fake browser fetches it and hands the 302's tavlo:// location to the app as
// the desktop would, and the code exchange, the stored tokens, the refresh and the session commands
// all go through the real transport.
#include <gtest/gtest.h>

#include <set>

#define CPPHTTPLIB_OPENSSL_SUPPORT
#include <httplib.h>

#include "auth/access_token.h"
#include "auth/deep_link.h"
#include "auth/session_commands.h"
#include "auth/sign_in.h"
#include "auth/token_json.h"
#include "auth/token_store.h"
#include "common/url.h"
#include "platform/linux/curl_http_transport.h"
#include "standin/standin.h"
#include "support/fakes.h"

namespace tavlo {
namespace {

using standin::Role;

// Plays the system browser: loads the authorization page and returns where it redirects.
std::string follow_authorization(const std::string& authorize_url) {
    auto url = parse_url(authorize_url);
    EXPECT_TRUE(url.ok());
    httplib::SSLClient browser(*url->host, url->port_or_default().value_or(443));
    browser.set_ca_cert_path(TAVLO_STANDIN_CA_DIR "/ca.pem");
    browser.enable_server_certificate_verification(true);
    browser.set_url_encode(false);  // send the URL exactly as the app wrote it
    auto page = browser.Get(url->path + "?" + url->query.value_or(""));
    if (!page) {
        ADD_FAILURE() << "the authorization page did not load";
        return {};
    }
    EXPECT_EQ(page->status, 302) << page->body;
    return page->get_header_value("Location");
}

class SignInAgainstStandin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_standin.start().ok());
        t.hosts = {m_standin.host(Role::SignIn), m_standin.host(Role::Api), m_standin.host(Role::Site)};
    }

    std::set<std::string> issued(const char* kind) {
        return m_standin.with_data([&](Json& data) {
            std::set<std::string> out;
            for (auto& [token, _] : data["auth"][kind].items())
                out.insert(token);
            return out;
        });
    }

    void sign_in() {
        ASSERT_TRUE(start_sign_in(context).ok());
        ASSERT_EQ(t.app.opened_urls.size(), 1u);
        const std::string location = follow_authorization(t.app.opened_urls[0]);
        ASSERT_EQ(location.rfind("tavlo://auth/callback?code=", 0), 0u) << location;
        handle_open_urls(context, Json::array({location}).dump());
        t.executor.join_all();
    }

    standin::Standin m_standin;
    testing::TestContext t;
    CurlHttpTransport transport;
    CommandContext context{t.app, t.auth, transport, t.credentials, t.clock, t.executor, t.hosts};
};

TEST_F(SignInAgainstStandin, FullSignInStoresTheTokensAndAnnouncesIt) {
    sign_in();

    ASSERT_EQ(t.app.events.size(), 1u) << t.app.events[0].payload;
    EXPECT_EQ(t.app.events[0].name, "auth:changed");
    const uint64_t expires_at = static_cast<uint64_t>(t.clock.now) + 3600;
    EXPECT_EQ(t.app.events[0].payload, (Json{{"signedIn", true}, {"expiresAt", expires_at}}));
    EXPECT_EQ(t.app.focus_requests, 1);
    EXPECT_FALSE(t.auth.pending.get());

    const auto access = issued("access_tokens");
    const auto refresh = issued("refresh_tokens");
    ASSERT_EQ(access.size(), 1u);
    ASSERT_EQ(refresh.size(), 1u);
    EXPECT_EQ(t.credentials.secret, R"({"access_token":")" + *access.begin() + R"(","refresh_token":")" +
                                        *refresh.begin() + R"(","expires_at":)" + std::to_string(expires_at) + "}");

    // The session commands work with the new tokens.
    const CommandArgs none{"test", Json::object()};
    EXPECT_EQ(*user_profile(none, context), (Json{{"name", "Ada Lovelace"}, {"email", "ada@example.test"}, {"avatarUrl", nullptr}}));
    auto info = whoami(none, context);
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ((*info)["scopeKind"], "workspace");
    EXPECT_EQ((*info)["canWrite"], true);
}

TEST_F(SignInAgainstStandin, RefreshRotatesAndAFailedRefreshEndsTheSession) {
    sign_in();
    const auto first_refresh = issued("refresh_tokens");

    t.clock.now += 3600 - 60;  // due
    auto renewed = valid_access_token(context);
    ASSERT_TRUE(renewed.ok()) << renewed.error();
    EXPECT_EQ(issued("access_tokens").count(*renewed), 1u);
    const auto second_refresh = issued("refresh_tokens");
    ASSERT_EQ(second_refresh.size(), 1u);
    EXPECT_NE(second_refresh, first_refresh);  // the old one is retired
    EXPECT_EQ(load_stored(t.credentials)->refresh_token, std::optional(*second_refresh.begin()));

    t.clock.now += 3600;
    m_standin.script(Role::SignIn, "POST", "/oauth/token", standin::Answer::json(400, Json{{"error", "invalid_grant"}}));
    EXPECT_EQ(valid_access_token(context).error(),
              R"(token refresh failed (token endpoint returned 400 Bad Request: {"error":"invalid_grant"}) — sign in again)");
    EXPECT_EQ(t.app.events.back().name, "auth:error");
    EXPECT_EQ(t.app.events.back().payload, Json("Your session expired — sign in again."));
    EXPECT_FALSE(t.credentials.secret.has_value());
}

TEST_F(SignInAgainstStandin, TheStandinRefusesAWrongVerifier) {
    // Proves the exchange above passed a real PKCE check: the same redirect with another verifier fails.
    ASSERT_TRUE(start_sign_in(context).ok());
    const std::string location = follow_authorization(t.app.opened_urls[0]);
    t.auth.pending.with_locked([](std::optional<PendingSignIn>& pending) { pending->verifier = std::string(43, 'A'); });
    handle_deep_link(context, location);
    t.executor.join_all();
    ASSERT_EQ(t.app.events.size(), 1u);
    EXPECT_EQ(t.app.events[0].name, "auth:error");
    EXPECT_EQ(t.app.events[0].payload.get<std::string>().rfind("token endpoint returned 400 Bad Request: ", 0), 0u);
    EXPECT_FALSE(t.credentials.secret.has_value());
}

}  // namespace
}  // namespace tavlo
