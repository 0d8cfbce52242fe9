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

// Parses text as JSON; the error is the parser's description.
inline Result<Json> parse_json(std::string_view text) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        return fail(e.what());
    }
}

}  // namespace tavlo
