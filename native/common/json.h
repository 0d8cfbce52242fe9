#pragma once
// One JSON type for the whole native side. nlohmann's default object keeps keys in a std::map, so
// every object we write has its keys in byte order, which the service requests rely on.

#include <nlohmann/json.hpp>
#include <string>

#include "common/result.h"

namespace tavlo {

using Json = nlohmann::json;

// Compact text of a JSON value; invalid UTF-8 inside strings is replaced rather than thrown on.
inline std::string to_compact_json(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Deepest nesting parse_json accepts. Writing a value back out recurses once per level, so a hostile
// body nested a million levels deep would otherwise exhaust the stack long after it was parsed.
inline constexpr int kMaxJsonDepth = 512;

// Whether a JSON text nests at most `limit` levels, judged by the brackets outside strings. Linear and
// allocation-free, so hostile data is refused before the parser builds anything.
inline bool json_nesting_within(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// Parses text as JSON; the error is the parser's description. Small documents of the common shapes
// (objects, arrays, strings without \u escapes, integers, literals) take a direct path that builds the
// same value nlohmann's parser would; anything else, and every error, goes through nlohmann's parser.
Result<Json> parse_json(std::string_view text);

// Whether parse_json would accept the text. The common shapes are checked without building anything;
// the rest is parsed.
bool is_json(std::string_view text);

}  // namespace tavlo
