#pragma once
// The Secret Service read behind the page's first `auth_status`, started on a worker as soon as this
// process knows it is the primary instance, so its D-Bus round trips and decryption overlap the web
// view's start instead of blocking the main thread when the page first asks. Only the first status
// query uses it; later ones read as before. Its result never goes into the token cache.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "auth/credential_store.h"
#include "auth/stored_tokens.h"
#include "contract/executor.h"

namespace tavlo {

class EarlyTokenRead {
public:
    // Starts the read on `executor`; only the first call of a run does anything. `generation` is the
    // session's generation now: a sign-in or sign-out after it makes the result stale.
    void start(CredentialStore& store, Executor& executor, uint64_t generation);

    // The read's result, waiting for it while it runs. Gives it once, to the first caller, and only
    // when the session's generation is still the one it started in; otherwise nothing, and the caller
    // reads the store itself.
    std::optional<std::optional<StoredTokens>> take(uint64_t generation);

private:
    enum class Phase { NotStarted, Running, Done, Taken };

    std::mutex m_mutex;
    std::condition_variable m_done;
    Phase m_phase = Phase::NotStarted;
    uint64_t m_generation = 0;
    std::optional<StoredTokens> m_tokens;
};

}  // namespace tavlo
