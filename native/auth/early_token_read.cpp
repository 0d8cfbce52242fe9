/*
 * Runs one secret-store read on the executor and hands its result to a later caller, with a
 * mutex-guarded phase recording how far it has got.
 */
#include "auth/early_token_read.h"

#include "auth/token_store.h"

namespace tavlo {

void EarlyTokenRead::start(CredentialStore& store, Executor& executor, uint64_t generation) {
    {
        std::lock_guard lock(m_mutex);
        if (m_phase != Phase::NotStarted)
            return;
        m_phase = Phase::Running;
        m_generation = generation;
    }
    // The task keeps this object and the store by reference, so both must outlive it.
    executor.spawn([this, &store] {
        std::optional<StoredTokens> tokens = load_stored(store);
        std::lock_guard lock(m_mutex);
        m_tokens = std::move(tokens);
        m_phase = Phase::Done;
        m_done.notify_all();
    });
}

std::optional<std::optional<StoredTokens>> EarlyTokenRead::take(uint64_t generation) {
    std::unique_lock lock(m_mutex);
    if (m_phase == Phase::NotStarted || m_phase == Phase::Taken)
        return std::nullopt;
    m_done.wait(lock, [this] { return m_phase == Phase::Done; });
    m_phase = Phase::Taken;
    std::optional<StoredTokens> tokens = std::exchange(m_tokens, std::nullopt);
    // A stale result is used up as well: the phase is already Taken.
    if (generation != m_generation)
        return std::nullopt;
    return tokens;
}

}  // namespace tavlo
