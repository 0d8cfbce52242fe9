#pragma once
// The token record in the desktop's Secret Service (GNOME Keyring, KWallet), through libsecret: one
// item with the attributes service "ai.tavlo.desktop" and account "oauth-tokens". There is
// deliberately no fallback to a file: without a reachable secret store the app cannot keep a session.

#include "auth/credential_store.h"

namespace tavlo {

class SecretCredentialStore final : public CredentialStore {
public:
    Result<std::optional<std::string>> read() override;
    Result<void> write(const std::string& secret) override;
    Result<void> remove() override;
};

}  // namespace tavlo
