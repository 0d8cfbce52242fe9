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
    if (auto answer = read_token_response(input); answer.ok())
        (void)tokens_from_response(answer.release_value(), 1'800'000'000);
    return 0;
}
