#pragma once
// The authentication state: the sign-in waiting for its browser redirect, the in-memory copy of the
// tokens, and the cached profile. Each part has its own mutex, held for one lookup or update only and
// never across a network wait; no code holds two of them at once.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "auth/early_token_read.h"
#include "auth/single_flight.h"
#include "auth/stored_tokens.h"
#include "common/json.h"
#include "common/result.h"

namespace tavlo {

struct PendingSignIn {
    std::string verifier;
    std::string state;
};

template <typename T>
class Guarded {
public:
    std::optional<T> get() const {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    void set(std::optional<T> value) {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }
    std::optional<T> take() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_value, std::nullopt);
    }
    // Runs f(std::optional<T>&) with the part locked.
    template <typename F>
    auto with_locked(F&& f) {
        std::lock_guard lock(m_mutex);
        return f(m_value);
    }

private:
    mutable std::mutex m_mutex;
    std::optional<T> m_value;
};

// Numbers the sessions and serialises the steps that begin or end one (storing the tokens of a sign-in,
// signing out, invalidating) and the commits of work that started earlier (a refresh, a profile).
// A network call notes the generation before it starts and commits only if it is unchanged, so a
// sign-out that happened meanwhile is never undone. The lock is taken before any part's lock and
// held across the short secret-store write or delete of the step, never across a network wait.
class SessionLifecycle {
public:
    uint64_t generation() const { return m_generation.load(); }

    // Runs f() with the transitions serialised; f may call advance().
    template <typename F>
    auto transition(F&& f) {
        std::lock_guard lock(m_mutex);
        return f();
    }
    // A new session starts (sign-in completed) or the current one ended (sign-out, invalidation).
    void advance() { ++m_generation; }

private:
    std::mutex m_mutex;
    std::atomic<uint64_t> m_generation{0};
};

class AuthState {
public:
    Guarded<PendingSignIn> pending;
    Guarded<StoredTokens> tokens;
    Guarded<Json> profile;  // the cached user profile, as the `user_profile` command answers it

    SessionLifecycle session;
    // The one token refresh in flight; callers that find the token due while it runs share its result.
    SingleFlight<Result<std::string>> refresh;
    // The store read that answers the first status query of the run (never the token cache).
    EarlyTokenRead first_status_read;
};

}  // namespace tavlo
