/*
 * Passes calls to the durable store until a write fails with no secret service present; from then
 * on the secret is kept in m_secret and used from there.
 */
#include "auth/session_only_fallback.h"

namespace tavlo {

SessionOnlyFallbackStore::SessionOnlyFallbackStore(std::unique_ptr<CredentialStore> durable,
                                                   std::function<bool()> durable_absent,
                                                   std::function<void(const std::string&)> notice)
    : m_durable(std::move(durable)), m_durable_absent(std::move(durable_absent)), m_notice(std::move(notice)) {}

bool SessionOnlyFallbackStore::session_only() const {
    std::lock_guard lock(m_mutex);
    return m_session_only;
}

Result<std::optional<std::string>> SessionOnlyFallbackStore::read() {
    {
        std::lock_guard lock(m_mutex);
        if (m_session_only)
            return m_secret;
    }
    return m_durable->read();
}

Result<void> SessionOnlyFallbackStore::write(const std::string& secret) {
    // The flag never returns to false, so the answer still holds when the lock is taken again.
    if (session_only()) {
        std::lock_guard lock(m_mutex);
        m_secret = secret;
        return {};
    }
    auto written = m_durable->write(secret);
    if (written.ok() || !m_durable_absent || !m_durable_absent())
        return written;
    // Of several writes failing at once, only the one that sets the flag sends the notice, after
    // unlocking so that the callback may use this store.
    bool first;
    {
        std::lock_guard lock(m_mutex);
        first = !m_session_only;
        m_session_only = true;
        m_secret = secret;
    }
    if (first && m_notice)
        m_notice(kSessionOnlyNotice);
    return {};
}

Result<void> SessionOnlyFallbackStore::remove() {
    {
        std::lock_guard lock(m_mutex);
        if (m_session_only) {
            m_secret.reset();
            return {};
        }
    }
    return m_durable->remove();
}

}  // namespace tavlo
