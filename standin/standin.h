#pragma once
// The local stand-in for the hosted service: HTTPS servers on 127.0.0.1 that play the sign-in host,
// the service API, the object store, the product site and the release host (standin/release.h), with
// shared in-memory sample data.
// Tests start it in-process on ephemeral ports; `tavlo-standin` runs it on the local build's fixed
// ports for the demo.
//
// Adding endpoints: each feature has its own standin/routes_<feature>.cpp that registers itself:
//
//     #include "standin/standin.h"
//     namespace tavlo::standin {
//     namespace {
//     void install(Standin& s) {
//         s.with_data([](Json& data) { data["notes"] = Json::array(); });   // sample data
//         s.route(Role::Api, "POST", "/v1/notes/list", [](Standin& s, const Request& req) {
//             return s.with_data([](Json& data) { return Answer::json(200, data["notes"]); });
//         });
//         s.route(Role::Api, "GET", R"(/v1/notes/([^/]+))", ...);  // path patterns are regexes;
//     }                                                            // req.captures holds the groups
//     TAVLO_STANDIN_ROUTES(notes, install);
//     }  // namespace
//     }  // namespace tavlo::standin
//
// Scripting from a test (checked before the routes; one-shot unless sticky):
//     standin.script(Role::Api, "POST", "/v1/notes/list", Answer::text(502, "<html>", "text/html"));
//     standin.script(Role::Api, "GET", "/v1/x", Answer{.status = 200, .body = "{}",
//                                                       .delay_before_head = 2s});
//     standin.requests()  /  standin.hits(Role::Api, "/v1/notes/list")
// Out of process, the same through the control endpoint of every port (JSON bodies):
//     POST /__standin/script {"role":"api","method":"POST","path":"/v1/x","status":502,
//          "headers":{"content-type":"text/html"},"body":"...","delay_ms":0,
//          "chunks":[{"delay_ms":100,"data":"..."}],"cut_after":10,"sticky":false}
//     GET /__standin/requests   GET /__standin/hits?role=api&path=/v1/x   POST /__standin/reset
//     POST /__standin/release {"version":"0.1.14","notes":"...","package":"<base64>",
//          "signature":"<base64 of the minisign signature file>"}   (publishes a release, see release.h)
// Slowing chosen routes down (the app on a slow service), in process, out of process, or for the
// whole run of tavlo-standin through the environment:
//     standin.delay({Role::Api, "/v1/projects/report", 7s});
//     POST /__standin/delay {"role":"api","path":"/v1/projects/reports","delay_ms":2500}   (0 removes)
//     TAVLO_STANDIN_DELAY="/v1/projects/reports=2500 signin:/oauth/token=1000" tavlo-standin

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/http.h"
#include "common/json.h"

namespace tavlo::standin {

enum class Role { SignIn, Api, Objects, Site, Release };
inline constexpr Role kAllRoles[] = {Role::SignIn, Role::Api, Role::Objects, Role::Site, Role::Release};
std::string_view role_name(Role role);  // "signin", "api", "objects", "site", "release"
std::optional<Role> role_from_name(std::string_view name);

// One received request (header names lower-cased).
struct Request {
    Role role = Role::Api;
    std::string method;
    std::string path;    // without the query
    std::string query;   // raw, without "?"
    HttpHeaders headers;
    std::string body;
    std::vector<std::string> captures;  // the route pattern's groups
    bool plain_http = false;            // came to a page port (Options::page_ports)
    std::optional<std::string> header(std::string_view name) const;  // first value, name any case
};

// One answer. Plain answers send `body` at once; with `chunks` the body is those pieces, each sent
// after its delay (the head announces their total length unless `chunked_encoding`).
struct Answer {
    int status = 200;
    HttpHeaders headers;
    std::string body;
    std::chrono::milliseconds delay_before_head{0};
    struct Chunk {
        std::chrono::milliseconds delay{0};
        std::string data;
    };
    std::vector<Chunk> chunks;
    bool chunked_encoding = false;
    // Closes the connection after this many body bytes (the head still announces the full length).
    std::optional<size_t> cut_after_bytes;
    bool sticky = false;  // scripted answers only: keep answering instead of once

    static Answer json(int status, const Json& body);
    static Answer text(int status, std::string body, std::string content_type = "text/plain");
    static Answer redirect(int status, std::string location);
};

using Handler = std::function<Answer(class Standin&, const Request&)>;

// A wait before the head of every answer to the requests of `role` whose path matches `pattern` (a
// regex against the whole path, any method), scripted answers included.
struct RouteDelay {
    Role role = Role::Api;
    std::string pattern;
    std::chrono::milliseconds delay{0};
};

// Reads delays written as "[role:]pattern=milliseconds" entries separated by blanks (the role is
// "api" when not given), e.g. "/v1/projects/reports=2500 signin:/oauth/token=1000". The error names
// the entry that cannot be read.
Result<std::vector<RouteDelay>> parse_route_delays(std::string_view spec);

struct Options {
    // 0 = ephemeral. The demo uses the local build's 47810 (sign-in), 47811 (API), 47812 (objects), 47813 (site),
    // 47814 (release host).
    std::map<Role, uint16_t> ports;
    // Plain-HTTP listeners on 127.0.0.1 for the pages a desktop browser opens (the sign-in page, the
    // site), which then open without a warning about the stand-in's private certificate authority.
    // Only page routes answer there. The demo uses 47815 (sign-in page) and 47816 (site); 0 = ephemeral.
    std::map<Role, uint16_t> page_ports;
    std::string cert_file;  // PEM; empty = the build's standin-ca/server.pem
    std::string key_file;
};

class Standin {
public:
    explicit Standin(Options options = {});
    ~Standin();  // stops the servers; pending delays end at once
    Standin(const Standin&) = delete;
    Standin& operator=(const Standin&) = delete;

    // Starts every server (all registered route files installed first). The error says which port failed.
    Result<void> start();
    void stop();

    uint16_t port(Role role) const;
    std::string host(Role role) const;     // "127.0.0.1:<port>"
    std::string base_url(Role role) const; // "https://127.0.0.1:<port>"
    // The role's page port (0 when it has none) and "http://127.0.0.1:<page port>".
    uint16_t page_port(Role role) const;
    std::string page_url(Role role) const;
    // Where links meant for a desktop browser point: the page port when the role has one, so the
    // browser meets no certificate warning; otherwise the TLS port.
    std::string browser_url(Role role) const;

    // Routes: `pattern` is a regex matched against the whole path. Later routes win over earlier ones.
    void route(Role role, std::string method, std::string pattern, Handler handler);
    // A page for a desktop browser (GET): answered on the role's TLS port and on its page port.
    void page(Role role, std::string pattern, Handler handler);

    // Scripted answers, matched by role, method and exact path before the routes; oldest first.
    void script(Role role, std::string method, std::string path, Answer answer);
    void clear_scripts();

    // Slows matching requests down (see RouteDelay). A delay for a role and pattern already delayed
    // replaces it; a zero delay removes it. The first matching pattern, oldest first, applies.
    void delay(RouteDelay delay);
    void clear_delays();

    // Recorded requests (every port, arrival order) and hit counts per role and path.
    std::vector<Request> requests() const;
    std::vector<Request> requests_to(Role role, std::string_view path) const;
    int hits(Role role, std::string_view path) const;
    void clear_records();

    // The shared sample data, one JSON document that route files carve up by top-level key.
    template <typename F>
    auto with_data(F&& f) {
        std::lock_guard lock(m_data_mutex);
        return f(m_data);
    }

    // Sleeps for `duration` unless the stand-in stops first (false then). Handlers that stream use it
    // so that stopping never waits for a scripted delay.
    bool sleep_for(std::chrono::milliseconds duration);

    // Answers one request as the servers do (scripts, then routes); exposed for the control endpoint.
    Answer dispatch(Request& request);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::mutex m_data_mutex;
    Json m_data = Json::object();
};

// Self-registration of route files; `install` runs on every Standin before it starts.
void register_routes(const char* feature, void (*install)(Standin&));
#define TAVLO_STANDIN_ROUTES(feature, install_function)                                          \
    [[maybe_unused]] const bool tavlo_standin_routes_registered_##feature = [] {                 \
        ::tavlo::standin::register_routes(#feature, install_function);                           \
        return true;                                                                             \
    }()

}  // namespace tavlo::standin
