#pragma once
// The token record in the desktop's Secret Service (GNOME Keyring, KWallet), through libsecret: one
// item with the attributes service "ai.tavlo.desktop" and account "oauth-tokens". There is
// deliberately no fallback to a file: where the desktop has no Secret Service at all, the session is
// kept in memory for the run instead (auth/session_only_fallback.h).

#include "auth/credential_store.h"

namespace tavlo {

class SecretCredentialStore final : public CredentialStore {
public:
    Result<std::optional<std::string>> read() override;
    Result<void> write(const std::string& secret) override;
    Result<void> remove() override;
};

// True when nothing on the session bus serves the Secret Service and nothing can be started to (or
// there is no session bus). A service that is running or can be started, locked or not, is there.
bool secret_service_absent();

}  // namespace tavlo
