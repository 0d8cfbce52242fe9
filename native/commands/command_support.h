#pragma once
// Small rules shared by the service commands: optional body values, page sizes, null answers.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/api_client.h"
#include "common/json.h"
#include "contract/command_args.h"

namespace tavlo {

// An optional argument that the service expects as JSON null when not given.
inline Json text_or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }
inline Json value_or_null(const std::optional<Json>& value) { return value ? *value : Json(nullptr); }

// The page-size rule of the list commands: a default when none is given, then 0 becomes 1 and
// anything above the maximum becomes the maximum.
inline uint32_t clamp_page_size(std::optional<uint32_t> given, uint32_t default_size, uint32_t max_size) {
    return std::clamp<uint32_t>(given.value_or(default_size), 1, max_size);
}

// The body of a paged list request: "limit" (at most 100, 100 when not given) and "cursor" only when
// the page gave one.
inline Result<Json> paged_list_body(const CommandArgs& args) {
    auto limit = TRY(args.optional_u32("limit"));
    auto cursor = TRY(args.optional_string("cursor"));
    Json body = {{"limit", clamp_page_size(limit, 100, 100)}};
    if (cursor)
        body["cursor"] = *cursor;
    return body;
}

// Posts and answers null once the service has accepted the call. Its answer is still read, so a body
// that is not JSON fails the call like any other.
inline Result<Json> post_and_drop_answer(CommandContext& context, std::string_view path, const Json& body,
                                         std::chrono::seconds timeout = std::chrono::seconds(60)) {
    TRY(api_post_with_timeout(context, path, body, timeout));
    return Json(nullptr);
}

}  // namespace tavlo
