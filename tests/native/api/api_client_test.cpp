#include <gtest/gtest.h>

#include "api/api_client.h"
#include "support/live/standin_context.h"

namespace tavlo {
namespace {

using namespace std::chrono_literals;
using standin::Answer;
using standin::Role;
using testing::StandinContext;

enum class Call { Get, Post };

struct AnswerCase {
    const char* name;
    Call call;
    Answer answer;
    // A set value holding JSON null differs from an unset one: the POST 204 cases expect success
    // with null, while std::nullopt means the call must fail.
    std::optional<Json> expected_value;   // set: the call succeeds with it
    std::string expected_error;            // otherwise: the exact text, or its start when ending in "..."
};

// GET goes out without query parameters; POST carries a small fixed body, which the table's
// expectations do not depend on.
Result<Json> make_call(StandinContext& live, Call call, std::string_view path) {
    return call == Call::Get ? api_get(live.context, path, {}) : api_post(live.context, path, Json{{"b", 1}, {"a", "x"}});
}

// A trailing "..." turns the comparison into a prefix match, for texts whose tail comes from a
// library or the system: "response parse failed: ..." only requires the start "response parse
// failed: ". The function returns void because ASSERT_FALSE needs that, and a failed assertion
// leaves only this helper, not the calling test.
void expect_error(const Result<Json>& result, const std::string& expected, const char* name) {
    ASSERT_FALSE(result.ok()) << name << " answered " << to_compact_json(result.value());
    if (expected.ends_with("..."))
        EXPECT_TRUE(result.error().starts_with(expected.substr(0, expected.size() - 3))) << name << ": " << result.error();
    else
        EXPECT_EQ(result.error(), expected) << name;
}

TEST(ApiClient, AnswersAndErrorTextsByStatusAndBody) {
    // Shared by the GET 204 and the empty POST 200: only a POST treats 204 as success without
    // parsing, so a GET 204 fails on its empty body.
    const std::string empty_body = "response parse failed: [json.exception.parse_error.101] parse error at line 1, "
                                   "column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal";
    const AnswerCase cases[] = {
        {"POST 204 with a body", Call::Post, Answer::text(204, "not json"), Json(nullptr), ""},
        {"POST 204 empty", Call::Post, Answer{.status = 204}, Json(nullptr), ""},
        {"GET 204", Call::Get, Answer{.status = 204}, std::nullopt, empty_body},
        {"GET 200 JSON", Call::Get, Answer::text(200, R"({"z": 1, "a": [true]})", "application/json"),
         Json{{"a", {true}}, {"z", 1}}, ""},
        {"404 with a JSON body", Call::Get, Answer::text(404, R"({"error": "nope", "b": {"d": 1, "c": null}})"),
         std::nullopt, R"(/v1/case returned 404 Not Found: {"b":{"c":null,"d":1},"error":"nope"})"},
        {"403 on a POST", Call::Post, Answer::json(403, Json{{"error", "forbidden"}}), std::nullopt,
         R"(/v1/case returned 403 Forbidden: {"error":"forbidden"})"},
        {"401 is just a status", Call::Post, Answer::json(401, Json{{"error", "expired"}}), std::nullopt,
         R"(/v1/case returned 401 Unauthorized: {"error":"expired"})"},
        {"599 has no phrase", Call::Get, Answer::json(599, Json{{"x", 1}}), std::nullopt,
         R"(/v1/case returned 599 <unknown status code>: {"x":1})"},
        {"502 HTML page", Call::Post, Answer::text(502, "<html><body>Bad gateway</body></html>", "text/html"),
         std::nullopt, "response parse failed: [json.exception.parse_error.101] parse error at line 1, column 1: ..."},
        {"empty 200", Call::Post, Answer{.status = 200}, std::nullopt, empty_body},
        {"two JSON values", Call::Get, Answer::text(200, "{} {}"), std::nullopt, "response parse failed: ..."},
    };
    // One context serves the whole table, so the hit count checked after the loop adds up over all
    // cases.
    StandinContext live;
    live.sign_in();
    for (const auto& c : cases) {
        // Every case reuses the same path, so its answer has to be scripted right before its own
        // call.
        live.standin.script(Role::Api, c.call == Call::Get ? "GET" : "POST", "/v1/case", c.answer);
        auto result = make_call(live, c.call, "/v1/case");
        if (c.expected_value) {
            ASSERT_TRUE(result.ok()) << c.name << ": " << result.error();
            EXPECT_EQ(*result, *c.expected_value) << c.name;
        } else {
            expect_error(result, c.expected_error, c.name);
            // A body that is not JSON fails in the parse before any status text is built, so the
            // 502 page's error must not mention its status.
            EXPECT_EQ(result.error().find("502"), std::string::npos) << c.name;
        }
    }
    // Nothing is retried: one request per call.
    EXPECT_EQ(live.standin.hits(Role::Api, "/v1/case"), static_cast<int>(std::size(cases)));
}

// Keys are sent in sorted order ("a" before "z"), null members are kept, and non-ASCII text goes
// out as plain UTF-8 rather than as escapes.
TEST(ApiClient, SendsBearerTokenCompactBodyAndFormEncodedQuery) {
    StandinContext live;
    live.sign_in("token-123");
    live.standin.script(Role::Api, "POST", "/v1/post", Answer::json(200, Json::object()));
    live.standin.script(Role::Api, "GET", "/v1/get", Answer::json(200, Json::array()));
    ASSERT_TRUE(api_post(live.context, "/v1/post", Json{{"z", nullptr}, {"a", "é x"}}).ok());
    ASSERT_TRUE(api_get(live.context, "/v1/get", {{"q", "a b&c=d"}, {"n", "1"}, {"q", "~*"}}).ok());

    auto post = live.standin.requests_to(Role::Api, "/v1/post").at(0);
    EXPECT_EQ(post.header("authorization"), "Bearer token-123");
    EXPECT_EQ(post.header("content-type"), "application/json");
    EXPECT_EQ(post.body, R"({"a":"é x","z":null})");
    auto get = live.standin.requests_to(Role::Api, "/v1/get").at(0);
    // Form encoding turns the space into "+", escapes "&", "=" and "~", and leaves "*" alone. The
    // repeated "q" stays as two pairs in the order given.
    EXPECT_EQ(get.query, "q=a+b%26c%3Dd&n=1&q=%7E*");
    EXPECT_EQ(get.header("authorization"), "Bearer token-123");
    EXPECT_FALSE(get.header("content-type").has_value());
}

// Without sign_in() there is no token, and the call must fail before any request leaves.
TEST(ApiClient, SignedOutSendsNothing) {
    StandinContext live;
    auto result = api_post(live.context, "/v1/anything", Json::object());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "not signed in");
    EXPECT_TRUE(live.standin.requests().empty());
}

TEST(ApiClient, StallBeforeHeadFailsTheRequestButStallInBodyFailsTheParse) {
    auto options = testing::standin_transport_options();
    // The 400 ms limit is far below the 30 s delays scripted here, so the stalls end in a timeout
    // and the test stays quick.
    options.timeout_override = 400ms;
    StandinContext live(options);
    live.sign_in();

    live.standin.script(Role::Api, "GET", "/v1/slow", Answer{.status = 200, .body = "{}", .delay_before_head = 30s});
    auto before_head = api_get(live.context, "/v1/slow", {{"token", "secret"}});
    expect_error(before_head, "request failed: error sending request for url (" + live.standin.base_url(Role::Api) +
                                  "/v1/slow): ...", "stall before head");
    EXPECT_NE(before_head.error().find("timed out"), std::string::npos) << before_head.error();
    EXPECT_EQ(before_head.error().find("secret"), std::string::npos) << "the query stays out of error texts";

    // The head and the first chunk arrive at once and only the rest stalls. The request itself has
    // then succeeded, so the error moves from "request failed" to "response parse failed".
    live.standin.script(Role::Api, "GET", "/v1/slow",
                        Answer{.status = 200, .chunks = {{0ms, R"({"a":)"}, {30s, "1}"}}});
    expect_error(api_get(live.context, "/v1/slow", {}), "response parse failed: timed out reading the response body",
                 "stall mid-body");

    // Only 3 of the body's 7 bytes are sent before the connection closes, which must be reported
    // as a short body rather than as a JSON syntax error.
    live.standin.script(Role::Api, "POST", "/v1/cut", Answer{.status = 200, .body = R"({"a":1})", .cut_after_bytes = 3});
    expect_error(api_post(live.context, "/v1/cut", Json::object()),
                 "response parse failed: the connection closed before the whole response body arrived", "cut mid-body");
}

TEST(ApiClient, ConnectionRefusedIsARequestFailure) {
    StandinContext live;
    live.sign_in();
    live.hosts.api_host = "127.0.0.1:1";
    auto result = api_get(live.context, "/v1/x", {});
    expect_error(result, "request failed: error sending request for url (https://127.0.0.1:1/v1/x): ...", "refused");
}

TEST(ApiClient, FollowsTenRedirectsButNotElevenAndKeepsTheTokenAtHome) {
    StandinContext live;
    live.sign_in();
    // /v1/chain/N answers a redirect to /v1/chain/N-1, and /v1/chain/0 the JSON.
    live.standin.route(Role::Api, "GET", R"(/v1/chain/(\d+))", [](standin::Standin&, const standin::Request& r) {
        // captures[0] is the first group, the number itself, not the whole matched path.
        int left = std::stoi(r.captures[0]);
        // Odd steps answer 302 and even ones 307, so both kinds are followed within one chain.
        return left == 0 ? Answer::json(200, Json{{"arrived", true}})
                         : Answer::redirect(left % 2 ? 302 : 307, "/v1/chain/" + std::to_string(left - 1));
    });
    // Going from 10 down to 0 takes exactly ten redirects, the most that are followed.
    auto ten = api_get(live.context, "/v1/chain/10", {});
    ASSERT_TRUE(ten.ok()) << ten.error();
    EXPECT_EQ(*ten, Json({{"arrived", true}}));
    EXPECT_EQ(live.standin.requests_to(Role::Api, "/v1/chain/0").at(0).header("authorization"), "Bearer test-access-token");

    // The first chain already reached /v1/chain/0, so its records must go before the zero-hit
    // check below can mean anything.
    live.standin.clear_records();
    // Ten redirects lead from 11 to 1; the answer from /v1/chain/1 would be the eleventh, so the
    // error names that URL and /v1/chain/0 is never requested.
    expect_error(api_get(live.context, "/v1/chain/11", {}),
                 "request failed: error following redirect for url (" + live.standin.base_url(Role::Api) +
                     "/v1/chain/1): too many redirects",
                 "eleven redirects");
    EXPECT_EQ(live.standin.hits(Role::Api, "/v1/chain/0"), 0);

    // Another origin (another port) never sees the bearer token.
    live.standin.script(Role::Api, "POST", "/v1/away", Answer::redirect(307, live.standin.base_url(Role::Objects) + "/landing"));
    live.standin.script(Role::Objects, "POST", "/landing", Answer::json(200, Json{{"landed", true}}));
    auto away = api_post(live.context, "/v1/away", Json::object());
    ASSERT_TRUE(away.ok()) << away.error();
    auto landing = live.standin.requests_to(Role::Objects, "/landing").at(0);
    EXPECT_FALSE(landing.header("authorization").has_value());
    EXPECT_EQ(landing.body, "{}");  // 307 keeps the method and the body
}

}  // namespace
}  // namespace tavlo
