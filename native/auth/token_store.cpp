/*
 * Moves tokens between the credential store, the in-memory cache and the status sent to the page.
 * Reads prefer the cache and turn every store failure into "no tokens", whereas writes and
 * removals report theirs. Saving and clearing touch the store alone, so a caller that changes the
 * session must also update the cache, as handle_callback does after save_stored succeeds.
 */
#include "auth/token_store.h"

#include "auth/token_json.h"
#include "contract/app_handle.h"

namespace tavlo {

namespace {

constexpr const char* kKeychainPrefix = "keychain: ";

}  // namespace

Json AuthStatus::to_json() const {
    return Json{{"signedIn", signed_in}, {"expiresAt", expires_at ? Json(*expires_at) : Json(nullptr)}};
}

std::optional<StoredTokens> load_stored(CredentialStore& store) {
    auto text = store.read();
    // Two different cases end here: the read failed, or it succeeded and found no item. Past this
    // line both layers can be unwrapped.
    if (!text.ok() || !text.value())
        return std::nullopt;
    auto tokens = read_token_json(**text);
    if (!tokens.ok())
        return std::nullopt;
    return tokens.release_value();
}

Result<void> save_stored(CredentialStore& store, const StoredTokens& tokens) {
    auto written = store.write(write_token_json(tokens));
    if (!written.ok())
        return fail(kKeychainPrefix + written.error());
    return {};
}

Result<void> clear_stored(CredentialStore& store) {
    auto removed = store.remove();
    if (!removed.ok())
        return fail(kKeychainPrefix + removed.error());
    return {};
}

std::optional<StoredTokens> cached_or_stored_tokens(AuthState& auth, CredentialStore& store) {
    // The lock spans both the cache check and the store read, so the cache cannot be filled or
    // emptied between them.
    return auth.tokens.with_locked([&](std::optional<StoredTokens>& cached) -> std::optional<StoredTokens> {
        if (cached)
            return cached;
        return load_stored(store);
    });
}

AuthStatus current_status(AuthState& auth, CredentialStore& store) {
    auto tokens = cached_or_stored_tokens(auth, store);
    if (!tokens)
        return AuthStatus{};
    return AuthStatus{true, tokens->expires_at};
}

AuthStatus first_or_current_status(AuthState& auth, CredentialStore& store) {
    auto tokens = auth.tokens.with_locked([&](std::optional<StoredTokens>& cached) -> std::optional<StoredTokens> {
        // Taken whatever the cache holds, so a later call never answers from an old read.
        auto early = auth.first_status_read.take(auth.session.generation());
        if (cached)
            return cached;
        if (early)
            return *early;
        // Reached when the cache is empty and take gave nothing; from here on the answer matches
        // cached_or_stored_tokens.
        return load_stored(store);
    });
    if (!tokens)
        return AuthStatus{};
    return AuthStatus{true, tokens->expires_at};
}

// The status is read anew at the time of the call, so the event carries the state at that moment;
// update the tokens first, then emit.
void emit_status(CommandContext& context) {
    (void)context.app.emit("auth:changed", current_status(context.auth, context.credentials).to_json());
}

}  // namespace tavlo
