#pragma once
// The tokens in the secret store, with the in-memory copy in AuthState in front of them, and the
// session status the page sees.

#include <cstdint>
#include <optional>

#include "auth/auth_state.h"
#include "auth/credential_store.h"
#include "common/json.h"
#include "common/result.h"
#include "contract/command_context.h"

namespace tavlo {

struct AuthStatus {
    bool signed_in = false;
    std::optional<uint64_t> expires_at;  // set exactly when signed in

    // {"signedIn": bool, "expiresAt": integer or null}
    Json to_json() const;
};

// The stored tokens; a missing item, an unreachable store and an unreadable record all give nothing.
std::optional<StoredTokens> load_stored(CredentialStore& store);

// Writes the compact token JSON; fails with "keychain: " and the store's description.
Result<void> save_stored(CredentialStore& store, const StoredTokens& tokens);

// Deletes the item; fails with "keychain: " and the store's description. Most callers ignore it.
Result<void> clear_stored(CredentialStore& store);

// The cached tokens, else the stored ones (read under the tokens lock, never put into the cache).
std::optional<StoredTokens> cached_or_stored_tokens(AuthState& auth, CredentialStore& store);

// Signed in when tokens are cached or stored; the expiry is not examined.
AuthStatus current_status(AuthState& auth, CredentialStore& store);

// What `auth_status` answers: current_status, except that the first call of the run answers from the
// store read started at start-up (EarlyTokenRead), waiting for it if need be, instead of reading the
// store on the calling thread. The cache still wins, and nothing read goes into it.
AuthStatus first_or_current_status(AuthState& auth, CredentialStore& store);

// Broadcasts "auth:changed" with the current status; a failure to emit is ignored.
void emit_status(CommandContext& context);

}  // namespace tavlo
