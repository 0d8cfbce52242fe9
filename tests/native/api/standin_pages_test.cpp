// The stand-in's pages for a desktop browser: served over plain http on their own loopback ports,
// where nothing the app calls itself answers.
#include <gtest/gtest.h>
#include <httplib.h>

#include "support/live/standin_context.h"

namespace tavlo {
namespace {

using standin::Role;

class StandinPages : public ::testing::Test {
protected:
    void SetUp() override {
        standin::Options options;
        options.page_ports = {{Role::SignIn, 0}, {Role::Site, 0}};
        server = std::make_unique<standin::Standin>(options);
        ASSERT_TRUE(server->start().ok());
    }
    httplib::Result get(Role role, const std::string& path) {
        httplib::Client client("127.0.0.1", server->page_port(role));
        return client.Get(path);
    }
    std::unique_ptr<standin::Standin> server;
};

TEST_F(StandinPages, HelpAndSignUpPagesOfTheSite) {
    EXPECT_EQ(server->page_url(Role::Site), "http://127.0.0.1:" + std::to_string(server->page_port(Role::Site)));
    for (const auto& [path, title] : {std::pair{"/", "<title>Tavlo Help</title>"},
                                      std::pair{"/sign-up", "<title>Create your Tavlo account</title>"}}) {
        auto answer = get(Role::Site, path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 200) << path;
        EXPECT_NE(answer->body.find(title), std::string::npos) << path;
        EXPECT_EQ(answer->get_header_value("Content-Type"), "text/html; charset=utf-8");
    }
}

TEST_F(StandinPages, OnlyPagesAnswerOnThePagePorts) {
    // The sign-in page is there (it checks its query, so a bare request is refused by the page itself)...
    auto authorize = get(Role::SignIn, "/oauth/authorize");
    ASSERT_TRUE(authorize);
    EXPECT_EQ(authorize->status, 400);
    EXPECT_NE(authorize->body.find("invalid_request"), std::string::npos);
    // ...while the endpoints the app calls, the control endpoint and the site's other routes are not.
    httplib::Client sign_in("127.0.0.1", server->page_port(Role::SignIn));
    auto token = sign_in.Post("/oauth/token", "grant_type=refresh_token", "application/x-www-form-urlencoded");
    ASSERT_TRUE(token);
    EXPECT_EQ(token->status, 404);
    EXPECT_EQ(get(Role::SignIn, "/oauth/userinfo")->status, 404);
    EXPECT_EQ(get(Role::Site, "/__standin/requests")->status, 404);
    EXPECT_EQ(get(Role::Site, "/articles/plain")->status, 404);
    EXPECT_EQ(server->page_port(Role::Api), 0);
}

}  // namespace
}  // namespace tavlo
