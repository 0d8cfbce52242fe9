#pragma once
// The tokens of one signed-in session, as the secret store keeps them.

#include <cstdint>
#include <optional>
#include <string>

namespace tavlo {

struct StoredTokens {
    std::string access_token;
    std::optional<std::string> refresh_token;
    uint64_t expires_at = 0;  // Unix seconds
};

}  // namespace tavlo
