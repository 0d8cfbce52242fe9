#pragma once
// The two JSON records of the tokens: the stored record in the secret store, and the token endpoint's
// answer. Both readers are strict (a key given twice or a value of the wrong type rejects the whole
// text) because a half-read token record is worse than none.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "auth/auth_state.h"
#include "common/result.h"

namespace tavlo {

// Compact JSON with the keys "access_token", "refresh_token" (null when absent), "expires_at", in
// that order and without white space.
std::string write_token_json(const StoredTokens& tokens);

// The stored record. "access_token" (string) and "expires_at" (unsigned 64-bit integer) are required;
// "refresh_token" may be a string, null or missing; other keys are ignored.
Result<StoredTokens> read_token_json(std::string_view text);

// What the token endpoint answers, as far as the app reads it.
struct TokenResponse {
    std::string access_token;
    std::optional<std::string> refresh_token;  // missing or null: absent
    std::optional<uint64_t> expires_in;        // missing or null: absent
};

// The error is "error decoding response body" for anything that is not a readable answer.
Result<TokenResponse> read_token_response(std::string_view text);

// The tokens of an answer received at `now` (Unix seconds; negative counts as 0). An answer without
// "expires_in" lives an hour; the sum saturates instead of wrapping.
StoredTokens tokens_from_response(TokenResponse response, int64_t now);

}  // namespace tavlo
