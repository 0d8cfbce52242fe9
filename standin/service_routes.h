#pragma once
// Helpers shared by the stand-in's service routes (projects, research, workspace, notes, billing):
// the bearer check, the JSON request body, the service's error shape and event-stream answers.

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/crypto.h"
#include "standin/standin.h"

namespace tavlo::standin {

// The service's error body: {"error": {"code", "message"}}.
inline Answer service_error(int status, std::string code, std::string message) {
    return Answer::json(status, Json{{"error", {{"code", std::move(code)}, {"message", std::move(message)}}}});
}

// Every service endpoint wants a bearer token; which one is the sign-in stand-in's business.
inline std::optional<Answer> refuse_unauthorized(const Request& request) {
    auto authorization = request.header("authorization");
    if (!authorization || authorization->rfind("Bearer ", 0) != 0 || authorization->size() <= 7)
        return service_error(401, "UNAUTHORIZED", "Missing or invalid access token");
    return std::nullopt;
}

// The request body as a JSON object; an empty object when it is not one.
inline Json body_object(const Request& request) {
    auto parsed = parse_json(request.body);
    if (!parsed.ok() || !parsed->is_object())
        return Json::object();
    return parsed.release_value();
}

inline std::string text_of(const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key) || !object[key].is_string())
        return {};
    return object[key].get<std::string>();
}

inline std::string new_cuid() { return "c" + hex_encode(random_bytes(12)); }

inline std::string new_uuid() {
    std::string hex = hex_encode(random_bytes(16));
    hex[12] = '4';  // version 4
    hex[16] = 'a';  // RFC 4122 variant
    for (size_t at : {20u, 16u, 12u, 8u})
        hex.insert(at, 1, '-');
    return hex;
}

// Milliseconds since the epoch. Timers that move sample records on (a document's summary, its
// indexing, a section being written) are kept in the data as such numbers under keys starting
// with "_", which the routes never send out.
inline int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// "2026-12-17T10:00:00Z" for a time in milliseconds since the epoch.
inline std::string iso_at(int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}
inline std::string iso_now() { return iso_at(now_ms()); }

// A record as the service shows it: without the stand-in's own "_" keys.
inline Json public_view(const Json& record) {
    Json out = record;
    if (!out.is_object())
        return out;
    for (auto it = out.begin(); it != out.end();)
        it = it.key().rfind('_', 0) == 0 ? out.erase(it) : std::next(it);
    return out;
}

// One server-sent event block.
inline std::string sse_block(std::string_view event, const Json& data) {
    return "event: " + std::string(event) + "\ndata: " + to_compact_json(data) + "\n\n";
}

// An event-stream answer whose blocks are sent one by one, `gap` apart, with chunked encoding, so a
// client sees the first events long before the body ends.
inline Answer event_stream(const std::vector<std::string>& blocks, std::chrono::milliseconds gap) {
    Answer answer;
    answer.status = 200;
    answer.headers = {{"content-type", "text/event-stream"}, {"cache-control", "no-cache"}};
    answer.chunked_encoding = true;
    for (const auto& block : blocks)
        answer.chunks.push_back({gap, block});
    return answer;
}

// A route handler that first checks the bearer token. A body of the wrong shape (a number where the
// handler reads text) is the client's mistake: a 400, as the service gives, not a dropped connection.
template <typename F>
Handler authorized(F handler) {
    return [handler](Standin& s, const Request& request) -> Answer {
        if (auto refused = refuse_unauthorized(request))
            return *refused;
        try {
            return handler(s, request);
        } catch (const Json::exception& e) {
            return service_error(400, "BAD_REQUEST", e.what());
        }
    };
}

}  // namespace tavlo::standin
