// The token record comes back from the secret store (which other programs of the user can write) and
// the token answer from the network: both readers must reject anything odd without crashing, and
// what they accept must survive a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "auth/token_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavlo;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    if (auto tokens = read_token_json(input); tokens.ok()) {
        auto again = read_token_json(write_token_json(*tokens));
        if (!again.ok() || again->access_token != tokens->access_token ||
            again->refresh_token != tokens->refresh_token || again->expires_at != tokens->expires_at)
            std::abort();
    }
    if (auto answer = read_token_response(input); answer.ok()) {
        // The tokens of an accepted answer carry its texts unchanged and never expire before they
        // were issued, however large "expires_in" is (the sum saturates instead of wrapping).
        constexpr int64_t kNow = 1'800'000'000;
        const TokenResponse response = *answer;
        const StoredTokens tokens = tokens_from_response(answer.release_value(), kNow);
        if (tokens.access_token != response.access_token || tokens.refresh_token != response.refresh_token ||
            tokens.expires_at < static_cast<uint64_t>(kNow) ||
            (!response.expires_in && tokens.expires_at != static_cast<uint64_t>(kNow) + 3600))
            std::abort();
        // What an answer gives is stored and read back unchanged.
        auto stored = read_token_json(write_token_json(tokens));
        if (!stored.ok() || stored->access_token != tokens.access_token ||
            stored->refresh_token != tokens.refresh_token || stored->expires_at != tokens.expires_at)
            std::abort();
    }
    return 0;
}
