#pragma once
// The authentication state: the sign-in waiting for its browser redirect, the in-memory copy of the
// tokens, and the cached profile. Each part has its own mutex, held for one lookup or update only and
// never across a network wait; no code holds two of them at once.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "common/json.h"

namespace tavlo {

struct StoredTokens {
    std::string access_token;
    std::optional<std::string> refresh_token;
    uint64_t expires_at = 0;  // Unix seconds
};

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

class AuthState {
public:
    Guarded<PendingSignIn> pending;
    Guarded<StoredTokens> tokens;
    Guarded<Json> profile;  // the cached user profile as the service answered it
};

}  // namespace tavlo
