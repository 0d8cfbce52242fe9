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
            // A fatal assertion cannot be used in a function that returns a value. The failure is
            // recorded and an empty response returned, so the test carries on but still fails.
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
        // The captures start with the first group of the pattern, not the whole match: /v1/items/a
        // gives "a".
        return Answer::json(200, Json{{"item", r.captures.at(0)}});
    });
    // This script serves one request. The first call to /a gets 500 and the second falls through
    // to the route, while the sticky script for /b answers both times.
    server.script(Role::Api, "GET", "/v1/items/a", Answer::json(500, Json{{"scripted", 1}}));
    server.script(Role::Api, "GET", "/v1/items/b", Answer{.status = 418, .sticky = true});

    EXPECT_EQ(call("GET", Role::Api, "/v1/items/a").status, 500);
    EXPECT_EQ(call("GET", Role::Api, "/v1/items/a").body, R"({"item":"a"})");
    EXPECT_EQ(call("GET", Role::Api, "/v1/items/b").status, 418);
    EXPECT_EQ(call("GET", Role::Api, "/v1/items/b").status, 418);
    EXPECT_EQ(call("GET", Role::Objects, "/v1/items/a").status, 404);  // routes belong to one role
    // Scripted and routed answers both count: one 500 and one from the route make two.
    EXPECT_EQ(server.hits(Role::Api, "/v1/items/a"), 2);
    // A request that found no route and got 404 is counted too.
    EXPECT_EQ(server.hits(Role::Objects, "/v1/items/a"), 1);
}

TEST_F(Standin, ControlEndpointScriptsAndReportsForOtherProcesses) {
    // A chunk may leave out delay_ms. The two pieces are sent one after the other, so the client
    // reads "bu" and "sy" as "busy".
    Json script{{"role", "objects"}, {"method", "PUT"}, {"path", "/o/1"}, {"status", 503},
                {"headers", {{"content-type", "text/plain"}, {"retry-after", "1"}}},
                {"chunks", {{{"data", "bu"}}, {{"delay_ms", 10}, {"data", "sy"}}}}};
    // The control endpoint can be reached through another role's address: this is posted to Api
    // but scripts an answer for Objects.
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
    // Until a release is published the manifest address answers 204 with no content.
    EXPECT_EQ(call("GET", Role::Release, "/latest.json").status, 204);
    // The length 6 is given because the bytes contain a NUL: without it the string would end after
    // "tar", and the download check could not show that binary content survives.
    Json release{{"version", "0.1.14"}, {"notes", "Faster reports."}, {"package", base64_encode(std::string("tar\0gz", 6))},
                 {"signature", base64_encode("untrusted comment: signature")}};
    EXPECT_EQ(call("POST", Role::Api, "/__standin/release", to_compact_json(release)).status, 204);

    Json manifest = Json::parse(call("GET", Role::Release, "/latest.json").body);
    EXPECT_EQ(manifest["version"], "0.1.14");
    EXPECT_EQ(manifest["notes"], "Faster reports.");
    EXPECT_EQ(manifest["platforms"]["linux-x86_64"]["signature"], base64_encode("untrusted comment: signature"));
    // The download path is made from the published version, here 0.1.14.
    EXPECT_EQ(call("GET", Role::Release, "/download/tavlo-0.1.14-linux-x86_64.tar.gz").body, std::string("tar\0gz", 6));

    // One has a package that is not base64, one an empty version, and one lacks the package and
    // signature.
    for (Json broken : {Json{{"version", "0.1.15"}, {"package", "%%"}, {"signature", ""}},
                        Json{{"version", ""}, {"package", ""}, {"signature", ""}}, Json{{"version", "0.1.15"}}})
        EXPECT_EQ(call("POST", Role::Api, "/__standin/release", to_compact_json(broken)).status, 400) << broken;
    // A refused release leaves the published one in place.
    EXPECT_EQ(Json::parse(call("GET", Role::Release, "/latest.json").body)["version"], "0.1.14");
}

TEST_F(Standin, DelayedRoutesKeepTheirAnswerAndCanBeSetAndLiftedFromOutside) {
    server.route(Role::Api, "GET", R"(/v1/items/(\w+))", [](standin::Standin&, const standin::Request& r) {
        return Answer::json(200, Json{{"item", r.captures.at(0)}});
    });
    // The path is a pattern: it matches /v1/items/slow but not /v1/items/late, which is used
    // further down.
    server.delay({Role::Api, "/v1/items/s.*", 300ms});
    auto asked = std::chrono::steady_clock::now();
    HttpResponse slow = call("GET", Role::Api, "/v1/items/slow");
    EXPECT_GE(std::chrono::steady_clock::now() - asked, 300ms);  // it waits at least that long, never less
    EXPECT_EQ(slow.status, 200);
    EXPECT_EQ(slow.body, R"({"item":"slow"})");

    // A minute's delay set and lifted again through the control endpoint leaves the route prompt.
    Json minute{{"role", "api"}, {"path", "/v1/items/late"}, {"delay_ms", 60000}};
    EXPECT_EQ(call("POST", Role::Site, "/__standin/delay", to_compact_json(minute)).status, 204);
    // A delay of zero for the same role and path lifts the earlier one.
    minute["delay_ms"] = 0;
    EXPECT_EQ(call("POST", Role::Site, "/__standin/delay", to_compact_json(minute)).status, 204);
    asked = std::chrono::steady_clock::now();
    EXPECT_EQ(call("GET", Role::Api, "/v1/items/late").body, R"({"item":"late"})");
    // Half of the lifted minute: roomy enough for a slow machine, yet still too short if the delay
    // were in force.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 30s);

    Json broken{{"path", "/v1/items/(unclosed"}, {"delay_ms", 10}};
    EXPECT_EQ(call("POST", Role::Api, "/__standin/delay", to_compact_json(broken)).status, 400);
    EXPECT_EQ(call("POST", Role::Api, "/__standin/delay", R"({"role":"nowhere","path":"/x","delay_ms":10})").status, 400);
}

TEST(StandinDelaySpec, ReadsRolesPatternsAndMillisecondsAndNamesABadEntry) {
    // Entries are split at spaces or tabs, and blanks at either end are ignored. A role before the
    // colon is optional and Api is assumed without it, so signin:/oauth/token=1000 is SignIn with
    // 1000 ms.
    auto read = standin::parse_route_delays("  /v1/projects/reports=2500\tsignin:/oauth/token=1000 /v1/a/(b|c)=0 ");
    ASSERT_TRUE(read.ok()) << read.error();
    ASSERT_EQ(read->size(), 3u);
    EXPECT_EQ((*read)[0].role, Role::Api);
    EXPECT_EQ((*read)[0].pattern, "/v1/projects/reports");
    EXPECT_EQ((*read)[0].delay, 2500ms);
    EXPECT_EQ((*read)[1].role, Role::SignIn);
    EXPECT_EQ((*read)[1].pattern, "/oauth/token");
    EXPECT_EQ((*read)[2].pattern, "/v1/a/(b|c)");
    EXPECT_EQ((*read)[2].delay, 0ms);
    // An empty list is valid.
    EXPECT_TRUE(standin::parse_route_delays("").ok());

    for (const char* bad : {"/v1/x", "/v1/x=soon", "/v1/x=-5", "/v1/x=5ms", "=10", "/v1/(x=10"}) {
        // A good entry goes first to show that one bad entry refuses the whole list. The error has
        // to quote the bad entry so that it can be found.
        auto refused = standin::parse_route_delays(std::string("/v1/fine=1 ") + bad);
        ASSERT_FALSE(refused.ok()) << bad;
        EXPECT_NE(refused.error().find(bad), std::string::npos) << refused.error();
    }
}

TEST_F(Standin, StoppingEndsPendingDelaysAtOnce) {
    server.script(Role::Api, "GET", "/slow", Answer{.status = 200, .delay_before_head = 60s});
    // The request blocks until the server answers or stops, so it needs its own thread. Its
    // outcome is ignored, since stopping may cut it off.
    std::thread caller([&] {
        HttpRequest request;
        request.url = server.base_url(Role::Api) + "/slow";
        (void)http.send(request);
    });
    // The stop must come while the request is waiting. Stopping before it has arrived would leave
    // no pending delay to end.
    while (server.hits(Role::Api, "/slow") == 0)
        std::this_thread::sleep_for(5ms);
    server.stop();  // would hang for a minute if the delay held the server
    caller.join();
}

}  // namespace
}  // namespace tavlo
