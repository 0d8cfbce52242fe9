#include "standin/standin.h"

#include <httplib.h>

#include <atomic>
#include <charconv>
#include <deque>
#include <regex>
#include <thread>

#include "common/crypto.h"
#include "standin/release.h"

namespace tavlo::standin {

namespace {

// The feature name is kept as a bare pointer, so it must point to text that lasts as long as the
// program, such as a literal.
struct Registration {
    const char* feature;
    void (*install)(Standin&);
};

// A static inside a function is built on first use, so other source files can register during
// their own static initialisation, whatever order the files are initialised in.
std::vector<Registration>& registrations() {
    static std::vector<Registration> list;
    return list;
}

// Lowers ASCII letters only and ignores the locale, which suits header names: 'A' is 65 and
// becomes 97, 'a'.
std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return out;
}

// Compares names without regard to case and returns the first match when a header occurs more than
// once.
std::optional<std::string> find_header(const HttpHeaders& headers, std::string_view name) {
    std::string wanted = lower(name);
    for (const auto& [key, value] : headers)
        if (lower(key) == wanted)
            return value;
    return std::nullopt;
}

// The pattern has to match the whole path. Among matching routes the one added last wins.
struct Route {
    Role role;
    std::string method;
    std::regex pattern;
    Handler handler;
    bool page = false;  // also answered on the role's plain-HTTP page port
};

// Unlike a route's pattern, the path here is compared as plain text.
struct Script {
    Role role;
    std::string method;
    std::string path;
    Answer answer;
};

// Keeps the pattern twice: the text inside "wanted" to find an entry again when it is replaced,
// since compiled expressions cannot be compared, and the compiled form for matching.
struct Delay {
    RouteDelay wanted;
    std::regex pattern;
};

}  // namespace

std::string_view role_name(Role role) {
    switch (role) {
    case Role::SignIn:
        return "signin";
    case Role::Api:
        return "api";
    case Role::Objects:
        return "objects";
    case Role::Site:
        return "site";
    case Role::Release:
        return "release";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new role is not handled.
    return "api";
}

std::optional<Role> role_from_name(std::string_view name) {
    // Searches with role_name itself, so the names are spelled in one place and the two functions
    // cannot drift apart.
    for (Role role : kAllRoles)
        if (role_name(role) == name)
            return role;
    return std::nullopt;
}

std::optional<std::string> Request::header(std::string_view name) const { return find_header(headers, name); }

Answer Answer::json(int status, const Json& body) {
    return Answer{.status = status, .headers = {{"Content-Type", "application/json"}}, .body = to_compact_json(body)};
}

Answer Answer::text(int status, std::string body, std::string content_type) {
    return Answer{.status = status, .headers = {{"Content-Type", std::move(content_type)}}, .body = std::move(body)};
}

Answer Answer::redirect(int status, std::string location) {
    return Answer{.status = status, .headers = {{"Location", std::move(location)}}};
}

Result<std::vector<RouteDelay>> parse_route_delays(std::string_view spec) {
    // Entries are separated by spaces, tabs or line breaks. The first bad entry fails the whole
    // spec, and an empty spec gives an empty list.
    std::vector<RouteDelay> delays;
    size_t at = 0;
    while (at < spec.size()) {
        if (spec[at] == ' ' || spec[at] == '\t' || spec[at] == '\n') {
            ++at;
            continue;
        }
        size_t end = spec.find_first_of(" \t\n", at);
        std::string_view entry = spec.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        at = end == std::string_view::npos ? spec.size() : end;

        auto bad = [&](std::string_view why) {
            return fail("stand-in delay \"" + std::string(entry) + "\": " + std::string(why));
        };
        RouteDelay delay;
        std::string_view rest = entry;
        // The part before the first colon is taken as a role only if it names one. Otherwise the
        // colon belongs to the pattern, as in "(?:a|b)=50", and the role keeps its default.
        if (size_t colon = rest.find(':'); colon != std::string_view::npos) {
            if (auto role = role_from_name(rest.substr(0, colon))) {
                delay.role = *role;
                rest.remove_prefix(colon + 1);
            }
        }
        // Splits at the last equals sign, so a pattern may contain one itself: "/a=b=50" means the
        // pattern "/a=b" and 50 ms.
        size_t equals = rest.rfind('=');
        if (equals == std::string_view::npos || equals == 0)
            return bad("write it as [role:]pattern=milliseconds");
        std::string_view ms = rest.substr(equals + 1);
        int64_t value = 0;
        auto [end_of_number, error] = std::from_chars(ms.data(), ms.data() + ms.size(), value);
        // The number must fill the rest of the entry: "50ms" stops early, "-5" is negative, and a
        // value too large for 64 bits sets the error, so all three are refused.
        if (ms.empty() || error != std::errc() || end_of_number != ms.data() + ms.size() || value < 0)
            return bad("the milliseconds are not a whole number");
        delay.pattern = std::string(rest.substr(0, equals));
        try {
            // Compiled only to find a mistake now, where it can be reported with its entry;
            // Standin::delay compiles the pattern again for use.
            std::regex check(delay.pattern);
        } catch (const std::regex_error&) {
            return bad("the pattern is not a regular expression");
        }
        delay.delay = std::chrono::milliseconds(value);
        delays.push_back(std::move(delay));
    }
    return delays;
}

// start() goes through this list once, so a feature has to register before that.
void register_routes(const char* feature, void (*install)(Standin&)) { registrations().push_back({feature, install}); }

struct Standin::Impl {
    Options options;
    // The listener threads use raw pointers to these servers, so a server may be destroyed only
    // after its thread has been joined.
    std::vector<std::unique_ptr<httplib::Server>> servers;  // TLS ones first, then the page ports
    std::map<Role, uint16_t> ports;
    std::map<Role, uint16_t> page_ports;
    std::vector<std::thread> threads;

    mutable std::mutex mutex;  // routes, scripts, records
    std::vector<Route> routes;
    std::deque<Script> scripts;
    std::vector<Delay> delays;
    std::vector<Request> records;
    std::map<std::pair<Role, std::string>, int> hits;

    // Separate from the mutex above, so an answer that is waiting out its delay does not hold up
    // other requests.
    std::mutex stop_mutex;
    std::condition_variable stop_signal;
    // Set by stop() and not cleared again, so every later sleep_for returns false at once.
    bool stopping = false;
    bool started = false;
};

Standin::Standin(Options options) : m_impl(std::make_unique<Impl>()) {
    // The two paths are defaulted one by one. A caller who gives its own certificate should give
    // the matching key as well, or the server will not come up as valid.
    m_impl->options = std::move(options);
    if (m_impl->options.cert_file.empty())
        m_impl->options.cert_file = std::string(TAVLO_STANDIN_CA_DIR) + "/server.pem";
    if (m_impl->options.key_file.empty())
        m_impl->options.key_file = std::string(TAVLO_STANDIN_CA_DIR) + "/server.key";
}

// The listener threads work on m_impl, so they must have ended before it is destroyed.
Standin::~Standin() { stop(); }

bool Standin::sleep_for(std::chrono::milliseconds duration) {
    std::unique_lock lock(m_impl->stop_mutex);
    return !m_impl->stop_signal.wait_for(lock, duration, [&] { return m_impl->stopping; });
}

void Standin::route(Role role, std::string method, std::string pattern, Handler handler) {
    std::lock_guard lock(m_impl->mutex);
    // A pattern that is not a valid regular expression throws out of this call, and the guard
    // releases the lock.
    m_impl->routes.push_back({role, std::move(method), std::regex(pattern), std::move(handler)});
}

// Adds a GET route that plain-HTTP listeners may serve too; dispatch refuses ordinary routes
// there.
void Standin::page(Role role, std::string pattern, Handler handler) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->routes.push_back({role, "GET", std::regex(pattern), std::move(handler), true});
}

void Standin::script(Role role, std::string method, std::string path, Answer answer) {
    std::lock_guard lock(m_impl->mutex);
    // Scripts for the same method and path queue up and are used oldest first.
    m_impl->scripts.push_back({role, std::move(method), std::move(path), std::move(answer)});
}

void Standin::clear_scripts() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->scripts.clear();
}

void Standin::delay(RouteDelay delay) {
    std::regex pattern(delay.pattern);  // before the lock: a bad pattern throws
    std::lock_guard lock(m_impl->mutex);
    auto& delays = m_impl->delays;
    // There is one delay per role and pattern text, so setting it again replaces the old value,
    // and setting it to 0 just removes it.
    std::erase_if(delays, [&](const Delay& d) { return d.wanted.role == delay.role && d.wanted.pattern == delay.pattern; });
    if (delay.delay.count() > 0)
        delays.push_back({std::move(delay), std::move(pattern)});
}

void Standin::clear_delays() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->delays.clear();
}

// Returns a copy, so the caller can look through it while new requests keep arriving.
std::vector<Request> Standin::requests() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->records;
}

// The path is compared exactly and holds no query, since request_from keeps that apart.
std::vector<Request> Standin::requests_to(Role role, std::string_view path) const {
    std::lock_guard lock(m_impl->mutex);
    std::vector<Request> out;
    for (const auto& r : m_impl->records)
        if (r.role == role && r.path == path)
            out.push_back(r);
    return out;
}

// Counts the requests dispatch has seen for this path, including those that ended in a 404.
// Control calls are not counted.
int Standin::hits(Role role, std::string_view path) const {
    std::lock_guard lock(m_impl->mutex);
    auto it = m_impl->hits.find({role, std::string(path)});
    return it == m_impl->hits.end() ? 0 : it->second;
}

void Standin::clear_records() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->records.clear();
    m_impl->hits.clear();
}

// Gives 0 while the role has no listener, for example before start().
uint16_t Standin::port(Role role) const {
    auto it = m_impl->ports.find(role);
    return it == m_impl->ports.end() ? 0 : it->second;
}

std::string Standin::host(Role role) const { return "127.0.0.1:" + std::to_string(port(role)); }

std::string Standin::base_url(Role role) const { return "https://" + host(role); }

uint16_t Standin::page_port(Role role) const {
    auto it = m_impl->page_ports.find(role);
    return it == m_impl->page_ports.end() ? 0 : it->second;
}

std::string Standin::page_url(Role role) const { return "http://127.0.0.1:" + std::to_string(page_port(role)); }

// Prefers the plain-HTTP page port when the role has one and falls back to the TLS address.
std::string Standin::browser_url(Role role) const { return page_port(role) ? page_url(role) : base_url(role); }

Answer Standin::dispatch(Request& request) {
    // The answer is decided now, as the service would when asked, and sent after the route's delay.
    std::chrono::milliseconds delay{0};
    // Adds to a delay the answer already has: a script with 200 ms on a route delayed by 300 ms
    // waits 500. The reference matters, because the value is only found further down.
    auto delayed = [&delay](Answer answer) {
        answer.delay_before_head += delay;
        return answer;
    };
    // Copied out of the block so that it runs without the lock. A handler may call route(),
    // requests() and the like, which take the same mutex, and a std::mutex locked twice by one
    // thread hangs.
    Handler handler;
    {
        std::lock_guard lock(m_impl->mutex);
        // Recorded before anything is matched, so requests that nobody answers show up as well.
        // The record is a copy made before the captures are filled in.
        m_impl->records.push_back(request);
        ++m_impl->hits[{request.role, request.path}];
        // The first matching entry wins, in the order they were set. A delay that was set again
        // has moved to the end.
        for (const auto& d : m_impl->delays)
            if (d.wanted.role == request.role && std::regex_match(request.path, d.pattern)) {
                delay = d.wanted.delay;
                break;
            }
        // Scripts come before routes, so a test can override an endpoint. Requests on a page port
        // pass them by.
        for (auto it = m_impl->scripts.begin(); !request.plain_http && it != m_impl->scripts.end(); ++it) {
            if (it->role != request.role || it->method != request.method || it->path != request.path)
                continue;
            // Copied before the erase, which destroys the script. A script that is not sticky
            // answers one request and is gone.
            Answer answer = it->answer;
            if (!answer.sticky)
                m_impl->scripts.erase(it);
            return delayed(std::move(answer));
        }
        // Goes backwards, so a route added later overrides an earlier one with the same path.
        for (auto it = m_impl->routes.rbegin(); it != m_impl->routes.rend(); ++it) {
            std::smatch match;
            if (it->role != request.role || it->method != request.method || (request.plain_http && !it->page) ||
                !std::regex_match(request.path, match, it->pattern))
                continue;
            // Group 0 is the whole path, so the captures begin with group 1.
            for (size_t i = 1; i < match.size(); ++i)
                request.captures.push_back(match[i].str());
            handler = it->handler;
            break;
        }
    }
    if (!handler)
        return delayed(Answer::json(404, Json{{"error", "not found"}}));
    // The handler has already run, with all its changes to the data, when the delay begins;
    // write_answer does the waiting.
    return delayed(handler(*this, request));
}

namespace {

Answer::Chunk chunk_from_json(const Json& j) {
    return Answer::Chunk{std::chrono::milliseconds(j.value("delay_ms", 0)), j.value("data", std::string())};
}

Json request_to_json(const Request& r) {
    // An object holds each name once, so a header that was sent twice shows its last value.
    Json headers = Json::object();
    for (const auto& [k, v] : r.headers)
        headers[k] = v;
    return Json{{"role", role_name(r.role)}, {"method", r.method}, {"path", r.path},
                {"query", r.query},          {"headers", headers},   {"body", r.body}};
}

// The control endpoint: out-of-process scripting and inspection.
std::optional<Answer> control(Standin& standin, const Request& request) {
    // Any other path is left to dispatch. Control calls return before that point, so they never
    // appear in the records they report.
    if (!request.path.starts_with("/__standin/"))
        return std::nullopt;
    std::string_view action = std::string_view(request.path).substr(11);
    // Bad JSON, a missing required key, a wrong type and an invalid pattern all throw, and the
    // catch below turns each into a 400 with the message.
    try {
        if (action == "script" && request.method == "POST") {
            Json j = Json::parse(request.body);
            auto role = role_from_name(j.value("role", "api"));
            if (!role)
                return Answer::json(400, Json{{"error", "unknown role"}});
            Answer answer;
            answer.status = j.value("status", 200);
            // Kept in a variable because items() only refers to the object; looping over a
            // temporary's items() would leave it dangling.
            const Json headers = j.value("headers", Json::object());
            for (const auto& [k, v] : headers.items())
                answer.headers.emplace_back(k, v.get<std::string>());
            answer.body = j.value("body", std::string());
            answer.delay_before_head = std::chrono::milliseconds(j.value("delay_ms", 0));
            const Json chunks = j.value("chunks", Json::array());
            for (const auto& c : chunks)
                answer.chunks.push_back(chunk_from_json(c));
            answer.chunked_encoding = j.value("chunked", false);
            // Left unset when the key is absent, which is not the same as 0: a cut at 0 closes the
            // connection before any of the body is sent.
            if (j.contains("cut_after"))
                answer.cut_after_bytes = j["cut_after"].get<size_t>();
            answer.sticky = j.value("sticky", false);
            standin.script(*role, j.value("method", "GET"), j.at("path").get<std::string>(), std::move(answer));
            return Answer{.status = 204};
        }
        if (action == "requests" && request.method == "GET") {
            Json out = Json::array();
            for (const auto& r : standin.requests())
                out.push_back(request_to_json(r));
            return Answer::json(200, out);
        }
        if (action == "hits" && request.method == "GET") {
            httplib::Params params;
            httplib::detail::parse_query_text(request.query, params);
            auto role = role_from_name(params.count("role") ? params.find("role")->second : "api");
            std::string path = params.count("path") ? params.find("path")->second : "";
            // A role that does not exist counts as zero hits, not as an error.
            return Answer::json(200, Json{{"hits", role ? standin.hits(*role, path) : 0}});
        }
        if (action == "release" && request.method == "POST") {
            Json j = Json::parse(request.body);
            Release release;
            release.version = j.at("version").get<std::string>();
            release.notes = j.value("notes", std::string());
            auto package = base64_decode(j.at("package").get<std::string>());
            auto signature = base64_decode(j.at("signature").get<std::string>());
            // Checked before anything is published, so a release with a missing version or
            // undecodable parts changes nothing.
            if (release.version.empty() || !package || !signature)
                return Answer::json(400, Json{{"error", "a release needs a version and base64 package and signature"}});
            release.package = std::move(*package);
            release.signature_file = std::move(*signature);
            publish_release(standin, std::move(release));
            return Answer{.status = 204};
        }
        if (action == "delay" && request.method == "POST") {
            Json j = Json::parse(request.body);
            auto role = role_from_name(j.value("role", "api"));
            if (!role)
                return Answer::json(400, Json{{"error", "unknown role"}});
            standin.delay({*role, j.at("path").get<std::string>(), std::chrono::milliseconds(j.value("delay_ms", 0))});
            return Answer{.status = 204};
        }
        // Clears what tests add: scripts, delays and records. Routes and the sample data stay as
        // they are.
        if (action == "reset" && request.method == "POST") {
            standin.clear_scripts();
            standin.clear_delays();
            standin.clear_records();
            return Answer{.status = 204};
        }
    } catch (const std::exception& e) {
        return Answer::json(400, Json{{"error", e.what()}});
    }
    return Answer::json(404, Json{{"error", "unknown control action"}});
}

std::string content_type_of(const Answer& answer) {
    return find_header(answer.headers, "content-type").value_or("application/octet-stream");
}

// Writes an answer into httplib's response, honouring delays, chunking and cuts.
void write_answer(Standin& standin, Answer answer, httplib::Response& res) {
    if (answer.delay_before_head.count() > 0 && !standin.sleep_for(answer.delay_before_head)) {
        res.status = 503;
        return;
    }
    res.status = answer.status;
    // These two are left to httplib, which sets them itself together with the content; copying
    // them here would send them twice.
    for (const auto& [k, v] : answer.headers)
        if (lower(k) != "content-type" && lower(k) != "content-length")
            res.set_header(k, v);

    if (answer.chunks.empty() && !answer.cut_after_bytes && !answer.chunked_encoding) {
        // An answer with neither a body nor a content type, such as a redirect, goes out without
        // any content being set.
        if (!answer.body.empty() || find_header(answer.headers, "content-type"))
            res.set_content(answer.body, content_type_of(answer));
        return;
    }
    // From here on a plain body is handled as a single chunk, so cuts and chunked encoding need
    // only one way of sending.
    if (answer.chunks.empty())
        answer.chunks.push_back({std::chrono::milliseconds(0), answer.body});

    struct Progress {
        std::vector<Answer::Chunk> chunks;
        size_t next = 0;
        size_t sent = 0;
        std::optional<size_t> cut_after;
    };
    // Shared because httplib asks for the content after this function has returned; the callbacks
    // keep it alive.
    auto progress = std::make_shared<Progress>(Progress{answer.chunks, 0, 0, answer.cut_after_bytes});
    // The full length, even if a cut is set. The client is promised all of it, so it can tell that
    // the connection closed too soon.
    size_t total = 0;
    for (const auto& c : answer.chunks)
        total += c.data.size();

    // Sends the next piece; false closes the connection (a cut, or the stand-in stopping).
    auto send_next = [&standin, progress](httplib::DataSink& sink) {
        if (progress->next >= progress->chunks.size())
            return true;
        const auto& chunk = progress->chunks[progress->next++];
        if (chunk.delay.count() > 0 && !standin.sleep_for(chunk.delay))
            return false;
        std::string_view data = chunk.data;
        // With a cut at 10, 8 bytes sent and a chunk of 5, 13 reaches the limit, so 2 more bytes
        // go out and the connection closes. A limit equal to the full length sends everything and
        // still closes; a larger one has no effect. The subtraction cannot go below zero, as an
        // earlier chunk would have ended the answer.
        if (progress->cut_after && progress->sent + data.size() >= *progress->cut_after) {
            data = data.substr(0, *progress->cut_after - progress->sent);
            if (!data.empty())
                sink.write(data.data(), data.size());
            return false;
        }
        progress->sent += data.size();
        // An empty chunk is not written, so it serves as a pure pause.
        return data.empty() || sink.write(data.data(), data.size());
    };
    if (answer.chunked_encoding) {
        res.set_chunked_content_provider(content_type_of(answer), [progress, send_next](size_t, httplib::DataSink& sink) {
            if (!send_next(sink))
                return false;
            // Ends the body together with the last chunk, so the client does not wait for a
            // further call.
            if (progress->next >= progress->chunks.size())
                sink.done();
            return true;
        });
    } else {
        // httplib's offset and length are ignored, because the progress record already knows which
        // chunk comes next.
        res.set_content_provider(total, content_type_of(answer),
                                 [send_next](size_t, size_t, httplib::DataSink& sink) { return send_next(sink); });
    }
}

}  // namespace

namespace {

// Serves every method of one listener through `handle`.
void serve_all_methods(httplib::Server& server, const httplib::Server::Handler& handle) {
    // Takes every path, which leaves matching to dispatch. Routes can therefore be added while the
    // servers run.
    server.Get(".*", handle);
    server.Post(".*", handle);
    server.Put(".*", handle);
    server.Delete(".*", handle);
    server.Patch(".*", handle);
    server.Options(".*", handle);
}

Request request_from(const httplib::Request& req, Role role, bool plain_http) {
    Request request;
    request.role = role;
    request.plain_http = plain_http;
    request.method = req.method;
    request.path = req.path;
    // Taken from the raw target, so the query is recorded just as it was sent.
    if (auto q = req.target.find('?'); q != std::string::npos)
        request.query = req.target.substr(q + 1);
    // httplib adds the socket addresses as pseudo-headers; they were never sent.
    for (const auto& [k, v] : req.headers)
        if (std::string name = lower(k);
            name != "local_addr" && name != "local_port" && name != "remote_addr" && name != "remote_port")
            request.headers.emplace_back(std::move(name), v);
    request.body = req.body;
    return request;
}

}  // namespace

Result<void> Standin::start() {
    if (m_impl->started)
        return {};
    // All routes and sample data are in place before the first port opens, so no request can
    // arrive too early.
    for (const auto& r : registrations())
        r.install(*this);
    // Binds a listener, runs it on its own thread, and returns its port (0 on failure).
    auto listen = [this](std::unique_ptr<httplib::Server> server, uint16_t wanted) -> uint16_t {
        // One request per connection: the app opens a new one per call, and stopping never waits on
        // an idle keep-alive connection.
        server->set_keep_alive_max_count(1);
        // 512 MiB, which is 536,870,912 bytes; httplib refuses larger bodies.
        server->set_payload_max_length(512ull * 1024 * 1024);
        // A wanted port of 0 means any free one, and the system's choice is returned.
        int port = wanted ? (server->bind_to_port("127.0.0.1", wanted) ? wanted : -1)
                          : server->bind_to_any_port("127.0.0.1");
        if (port <= 0)
            return 0;
        // The unique_ptr moves into the vector, but the server itself stays where it is, so the
        // thread can use this pointer.
        auto* raw = server.get();
        m_impl->servers.push_back(std::move(server));
        m_impl->threads.emplace_back([raw] { raw->listen_after_bind(); });
        // httplib's stop() does nothing until the server runs: wait, so stopping right away works.
        while (!raw->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return static_cast<uint16_t>(port);
    };
    auto cannot_listen = [this](uint16_t wanted, Role role) {
        // Takes down the listeners that are already running, so a failed start leaves no port
        // open.
        stop();
        return fail("stand-in: cannot listen on 127.0.0.1:" + std::to_string(wanted) + " for " +
                    std::string(role_name(role)));
    };
    for (Role role : kAllRoles) {
        auto server = std::make_unique<httplib::SSLServer>(m_impl->options.cert_file.c_str(),
                                                           m_impl->options.key_file.c_str());
        if (!server->is_valid())
            return fail("stand-in: cannot load the certificate " + m_impl->options.cert_file);
        // The role is captured by value, since the handler is called long after this loop has
        // moved on.
        serve_all_methods(*server, [this, role](const httplib::Request& req, httplib::Response& res) {
            Request request = request_from(req, role, false);
            if (auto answer = control(*this, request)) {
                write_answer(*this, std::move(*answer), res);
                return;
            }
            write_answer(*this, dispatch(request), res);
        });
        uint16_t wanted = m_impl->options.ports.count(role) ? m_impl->options.ports.at(role) : 0;
        uint16_t port = listen(std::move(server), wanted);
        if (!port)
            return cannot_listen(wanted, role);
        m_impl->ports[role] = port;
    }
    for (const auto& [role, wanted] : m_impl->options.page_ports) {
        auto server = std::make_unique<httplib::Server>();
        const Role page_role = role;
        // There is no control call here: control actions are reached through the TLS ports only,
        // and such a path on a page port goes to dispatch like any other.
        serve_all_methods(*server, [this, page_role](const httplib::Request& req, httplib::Response& res) {
            Request request = request_from(req, page_role, true);
            write_answer(*this, dispatch(request), res);
        });
        uint16_t port = listen(std::move(server), wanted);
        if (!port)
            return cannot_listen(wanted, role);
        m_impl->page_ports[role] = port;
    }
    // Set last, so it marks only a start in which every listener came up.
    m_impl->started = true;
    return {};
}

void Standin::stop() {
    {
        // The flag is changed under the mutex that sleep_for waits with; otherwise a thread
        // between its test and its wait could miss the signal and sleep out its whole delay.
        std::lock_guard lock(m_impl->stop_mutex);
        m_impl->stopping = true;
    }
    // Wakes the delayed answers first. The joins below wait for requests in progress, so a
    // sleeping one would hold them up. For the same reason a handler must not call stop(): it
    // would wait for itself.
    m_impl->stop_signal.notify_all();
    for (auto& server : m_impl->servers)
        server->stop();
    for (auto& t : m_impl->threads)
        t.join();
    // Threads go before servers, and both lists end up empty, so a second stop(), such as the
    // destructor's, finds nothing to do.
    m_impl->threads.clear();
    m_impl->servers.clear();
}

}  // namespace tavlo::standin
