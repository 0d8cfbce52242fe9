#pragma once
// Sign-in on a desktop without any Secret Service (no GNOME Keyring, KWallet or KeePassXC serving
// it): the browser step would complete and then fail to store the tokens, so the user could never
// sign in. This store wraps the durable one. When a write fails and the desktop has no secret
// service at all, the secret is kept in memory for the rest of this run only, never on disk, and
// the user is told once. A service that is there but locked, refusing or failing keeps its errors.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "auth/credential_store.h"

namespace tavlo {

// What the user reads once, when the session is kept in memory.
inline constexpr const char* kSessionOnlyNotice =
    "No keyring service is running on this desktop, so you are signed in for this session only: you will "
    "have to sign in again the next time you open Tavlo. A keyring service (such as GNOME Keyring, KWallet "
    "or KeePassXC) keeps you signed in.";

class SessionOnlyFallbackStore final : public CredentialStore {
public:
    // `durable_absent` says whether the desktop has no secret service at all (asked after a failed
    // write); `notice` receives kSessionOnlyNotice the first time the session is kept in memory.
    SessionOnlyFallbackStore(std::unique_ptr<CredentialStore> durable, std::function<bool()> durable_absent,
                             std::function<void(const std::string&)> notice);

    Result<std::optional<std::string>> read() override;
    Result<void> write(const std::string& secret) override;
    Result<void> remove() override;

    // True once this run keeps its session in memory.
    bool session_only() const;

private:
    std::unique_ptr<CredentialStore> m_durable;
    std::function<bool()> m_durable_absent;
    std::function<void(const std::string&)> m_notice;
    mutable std::mutex m_mutex;  // the two fields below
    bool m_session_only = false;
    std::optional<std::string> m_secret;
};

}  // namespace tavlo
