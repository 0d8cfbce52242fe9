/*
 * Converts between token structs and JSON text, and turns a token endpoint's answer into tokens
 * with an absolute expiry. Both readers send their text through one strict object parser, then
 * check each member's type. Whichever check fails, a reader gives one fixed error text, so no part
 * of a token can end up in an error message. The endpoint path has two steps: read_token_response
 * keeps the relative lifetime, and tokens_from_response adds it to the caller's clock reading.
 */
#include "auth/token_json.h"

#include <limits>
#include <set>

#include "common/json.h"

namespace tavlo {

namespace {

constexpr uint64_t kDefaultLifetimeSeconds = 3600;

// A JSON object whose top-level keys are all distinct. nlohmann keeps the last of two equal keys
// silently, so duplicates are caught while parsing.
std::optional<Json> parse_object_with_unique_keys(std::string_view text) {
    bool duplicate = false;
    std::set<std::string> keys;
    auto watch_keys = [&](int depth, Json::parse_event_t event, Json& parsed) {
        // Keys of the outermost object are reported at depth 1 and nested ones deeper, so
        // {"a":1,"a":2} is rejected while {"a":{"b":1,"b":2}} passes.
        if (depth == 1 && event == Json::parse_event_t::key && parsed.is_string()) {
            if (!keys.insert(parsed.get<std::string>()).second)
                duplicate = true;
        }
        // Returning false would drop the member from the result, so the callback keeps everything
        // and the flag is judged after the parse.
        return true;
    };
    try {
        Json value = Json::parse(text.begin(), text.end(), watch_keys);
        if (duplicate || !value.is_object())
            return std::nullopt;
        return value;
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

// Absent and null both mean "not given"; any other non-string is a type error.
std::optional<std::optional<std::string>> optional_string_member(const Json& object, const char* key) {
    auto it = object.find(key);
    // The two layers keep the cases apart: here the outer optional is set and the inner one empty,
    // while a wrong type leaves the outer one empty and makes the callers reject the text.
    if (it == object.end() || it->is_null())
        return std::optional<std::string>{};
    if (!it->is_string())
        return std::nullopt;
    return std::optional<std::string>{it->get<std::string>()};
}

uint64_t saturating_add(uint64_t a, uint64_t b) {
    // Compares b with the room left above a, because the sum itself could wrap: with a 10 below
    // the maximum, b = 20 gives the maximum and b = 10 still adds exactly.
    return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max() : a + b;
}

}  // namespace

std::string write_token_json(const StoredTokens& tokens) {
    std::string out = "{\"access_token\":";
    out += to_compact_json(tokens.access_token);
    out += ",\"refresh_token\":";
    // The null written here is read back by optional_string_member as absent, so a record without
    // a refresh token survives the round trip.
    out += tokens.refresh_token ? to_compact_json(*tokens.refresh_token) : "null";
    out += ",\"expires_at\":";
    out += std::to_string(tokens.expires_at);
    out += '}';
    return out;
}

Result<StoredTokens> read_token_json(std::string_view text) {
    auto object = parse_object_with_unique_keys(text);
    if (!object)
        return fail("stored tokens are not a readable token record");
    auto access = object->find("access_token");
    auto expires = object->find("expires_at");
    auto refresh = optional_string_member(*object, "refresh_token");
    // Only number_unsigned is a whole number within 64 bits: negatives are number_integer, and
    // fractions and numbers too large for 64 bits are number_float.
    if (access == object->end() || !access->is_string() || expires == object->end() ||
        !expires->is_number_unsigned() || !refresh)
        return fail("stored tokens are not a readable token record");
    return StoredTokens{access->get<std::string>(), *refresh, expires->get<uint64_t>()};
}

Result<TokenResponse> read_token_response(std::string_view text) {
    constexpr const char* kUnreadable = "error decoding response body";
    auto object = parse_object_with_unique_keys(text);
    if (!object)
        return fail(kUnreadable);
    auto access = object->find("access_token");
    auto refresh = optional_string_member(*object, "refresh_token");
    if (access == object->end() || !access->is_string() || !refresh)
        return fail(kUnreadable);
    std::optional<uint64_t> expires_in;
    if (auto it = object->find("expires_in"); it != object->end() && !it->is_null()) {
        // Zero is accepted and means expiry at the time of receipt; 3600.0 or the string "3600"
        // rejects the whole answer.
        if (!it->is_number_unsigned())
            return fail(kUnreadable);
        expires_in = it->get<uint64_t>();
    }
    return TokenResponse{access->get<std::string>(), *refresh, expires_in};
}

StoredTokens tokens_from_response(TokenResponse response, int64_t now) {
    // The sign is tested before the cast, since a negative value would turn into a huge unsigned
    // one. For example, now = 1000 without a lifetime expires at 4600, and now = -5 at 3600.
    const uint64_t issued_at = now < 0 ? 0 : static_cast<uint64_t>(now);
    return StoredTokens{
        std::move(response.access_token),
        std::move(response.refresh_token),
        saturating_add(issued_at, response.expires_in.value_or(kDefaultLifetimeSeconds)),
    };
}

}  // namespace tavlo
