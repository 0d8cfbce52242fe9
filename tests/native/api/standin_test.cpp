#include <gtest/gtest.h>

#include "common/crypto.h"
#include "support/live/standin_context.h"

namespace tavlo {
namespace {

using namespace std::chrono_literals;
using standin::Answer;
using standin::Role;

class Standin : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start().ok()); }

    HttpResponse call(std::string method, Role role, const std::string& path, std::string body = {}) {
        HttpRequest request;
        request.method = std::move(method);
        request.url = server.base_url(role) + path;
        request.body = std::move(body);
        auto outcome = http.send(request);
        if (auto* failure = std::get_if<HttpFailure>(&outcome)) {
            ADD_FAILURE() << failure->text;
            return {};
        }
        return std::get<HttpResponse>(outcome);
    }

    standin::Standin server;
    CurlHttpTransport http{testing::standin_transport_options()};
};

TEST_F(Standin, ScriptsAreOneShotUnlessStickyAndWinOverRoutes) {
    server.route(Role::Api, "GET", R"(/v1/items/(\w+))", [](standin::Standin&, const standin::Request& r) {
        return Answer::json(200, Json{{"item", r.captures.at(0)}});
    });
    server.script(Role::Api, "GET", "/v1/items/a", Answer::json(500, Json{{"scripted", 1}}));
    server.script(Role::Api, "GET", "/v1/items/b", Answer{.status = 418, .sticky = true});

    EXPECT_EQ(call("GET", Role::Api, "/v1/items/a").status, 500);
    EXPECT_EQ(call("GET", Role::Api, "/v1/items/a").body, R"({"item":"a"})");
    EXPECT_EQ(call("GET", Role::Api, "/v1/items/b").status, 418);
    EXPECT_EQ(call("GET", Role::Api, "/v1/items/b").status, 418);
    EXPECT_EQ(call("GET", Role::Objects, "/v1/items/a").status, 404);  // routes belong to one role
    EXPECT_EQ(server.hits(Role::Api, "/v1/items/a"), 2);
    EXPECT_EQ(server.hits(Role::Objects, "/v1/items/a"), 1);
}

TEST_F(Standin, ControlEndpointScriptsAndReportsForOtherProcesses) {
    Json script{{"role", "objects"}, {"method", "PUT"}, {"path", "/o/1"}, {"status", 503},
                {"headers", {{"content-type", "text/plain"}, {"retry-after", "1"}}},
                {"chunks", {{{"data", "bu"}}, {{"delay_ms", 10}, {"data", "sy"}}}}};
    EXPECT_EQ(call("POST", Role::Api, "/__standin/script", to_compact_json(script)).status, 204);
    HttpResponse answer = call("PUT", Role::Objects, "/o/1", "bytes");
    EXPECT_EQ(answer.status, 503);
    EXPECT_EQ(answer.body, "busy");

    Json recorded = Json::parse(call("GET", Role::Site, "/__standin/requests").body);
    ASSERT_EQ(recorded.size(), 1u);  // control calls are not recorded
    EXPECT_EQ(recorded[0]["role"], "objects");
    EXPECT_EQ(recorded[0]["body"], "bytes");
    EXPECT_EQ(Json::parse(call("GET", Role::Api, "/__standin/hits?role=objects&path=/o/1").body)["hits"], 1);

    EXPECT_EQ(call("POST", Role::Api, "/__standin/reset").status, 204);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(call("POST", Role::Api, "/__standin/script", "{not json").status, 400);
}

TEST_F(Standin, ControlEndpointPublishesARelease) {
    EXPECT_EQ(call("GET", Role::Release, "/latest.json").status, 204);
    Json release{{"version", "0.1.14"}, {"notes", "Faster reports."}, {"package", base64_encode(std::string("tar\0gz", 6))},
                 {"signature", base64_encode("untrusted comment: signature")}};
    EXPECT_EQ(call("POST", Role::Api, "/__standin/release", to_compact_json(release)).status, 204);

    Json manifest = Json::parse(call("GET", Role::Release, "/latest.json").body);
    EXPECT_EQ(manifest["version"], "0.1.14");
    EXPECT_EQ(manifest["notes"], "Faster reports.");
    EXPECT_EQ(manifest["platforms"]["linux-x86_64"]["signature"], base64_encode("untrusted comment: signature"));
    EXPECT_EQ(call("GET", Role::Release, "/download/tavlo-0.1.14-linux-x86_64.tar.gz").body, std::string("tar\0gz", 6));

    for (Json broken : {Json{{"version", "0.1.15"}, {"package", "%%"}, {"signature", ""}},
                        Json{{"version", ""}, {"package", ""}, {"signature", ""}}, Json{{"version", "0.1.15"}}})
        EXPECT_EQ(call("POST", Role::Api, "/__standin/release", to_compact_json(broken)).status, 400) << broken;
    EXPECT_EQ(Json::parse(call("GET", Role::Release, "/latest.json").body)["version"], "0.1.14");
}

TEST_F(Standin, StoppingEndsPendingDelaysAtOnce) {
    server.script(Role::Api, "GET", "/slow", Answer{.status = 200, .delay_before_head = 60s});
    std::thread caller([&] {
        HttpRequest request;
        request.url = server.base_url(Role::Api) + "/slow";
        (void)http.send(request);
    });
    while (server.hits(Role::Api, "/slow") == 0)
        std::this_thread::sleep_for(5ms);
    server.stop();  // would hang for a minute if the delay held the server
    caller.join();
}

}  // namespace
}  // namespace tavlo
