#include "auth/access_token.h"

#include <cstdint>

#include "auth/auth_config.h"
#include "auth/auth_state.h"
#include "auth/sign_in.h"
#include "auth/token_store.h"
#include "common/clock.h"
#include "contract/app_handle.h"

namespace tavlo {

namespace {

constexpr int64_t kRenewalMarginSeconds = 60;
constexpr const char* kCannotRenew = "Your session can't be renewed — sign in again.";
constexpr const char* kExpired = "Your session expired — sign in again.";

// Only the sign-in service refusing the refresh token ends the session. No answer, a server error, a
// time-out (408) or throttling (429) is a passing fault: the tokens stay and the next call tries again.
bool refresh_refused(int status) { return status >= 400 && status <= 499 && status != 408 && status != 429; }

uint64_t now_seconds(const Clock& clock) {
    const int64_t now = clock.now_unix_seconds();
    return now < 0 ? 0 : static_cast<uint64_t>(now);
}

// Due when the token expires within the margin (or has expired). Written as a subtraction so a
// far-future expiry cannot overflow.
bool due_for_renewal(const StoredTokens& tokens, uint64_t now) {
    return tokens.expires_at <= now || tokens.expires_at - now <= static_cast<uint64_t>(kRenewalMarginSeconds);
}

// Ends the session unless it already ended (or a new one began) since `generation`.
void invalidate_session_of(CommandContext& context, uint64_t generation, const std::string& message) {
    AuthState& auth = context.auth;
    const bool ended = auth.session.transition([&] {
        if (auth.session.generation() != generation)
            return false;
        (void)clear_stored(context.credentials);
        auth.tokens.set(std::nullopt);
        // The profile belongs to the ended session; the next sign-in may be another account.
        auth.profile.set(std::nullopt);
        auth.session.advance();
        return true;
    });
    if (ended)
        (void)context.app.emit("auth:error", Json(message));
}

// The refresh itself; only one runs at a time (AuthState::refresh).
Result<std::string> refresh_session(CommandContext& context) {
    AuthState& auth = context.auth;
    const uint64_t generation = auth.session.generation();
    // Read again: the refresh that just finished may already have renewed the token.
    auto tokens = cached_or_stored_tokens(auth, context.credentials);
    if (!tokens)
        return fail("not signed in");
    if (!due_for_renewal(*tokens, now_seconds(context.clock)))
        return tokens->access_token;
    if (!tokens->refresh_token) {
        invalidate_session_of(context, generation, kCannotRenew);
        return fail(kCannotRenew);
    }

    const AuthConfig config = AuthConfig::load(context.hosts);
    int status = 0;
    auto answer = request_tokens(context, config,
                                 {
                                     {"grant_type", "refresh_token"},
                                     {"refresh_token", *tokens->refresh_token},
                                     {"client_id", config.client_id},
                                 },
                                 &status);
    if (!answer.ok()) {
        if (!refresh_refused(status))
            return fail("token refresh failed (" + answer.error() + ")");
        invalidate_session_of(context, generation, kExpired);
        return fail("token refresh failed (" + answer.error() + ") — sign in again");
    }
    StoredTokens renewed = answer.release_value();
    if (!renewed.refresh_token)
        renewed.refresh_token = tokens->refresh_token;

    return auth.session.transition([&]() -> Result<std::string> {
        // Signed out while the refresh ran: the sign-out stands.
        if (auth.session.generation() != generation)
            return fail("not signed in");
        auto saved = save_stored(context.credentials, renewed);
        // Kept even when saving failed: the service may already have retired the old refresh token,
        // so only these tokens can keep the session going.
        auth.tokens.set(renewed);
        if (!saved.ok())
            return saved.release_error();
        return renewed.access_token;
    });
}

}  // namespace

Result<std::string> valid_access_token(CommandContext& context) {
    auto tokens = cached_or_stored_tokens(context.auth, context.credentials);
    if (!tokens)
        return fail("not signed in");
    if (!due_for_renewal(*tokens, now_seconds(context.clock)))
        return tokens->access_token;
    return context.auth.refresh.run([&] { return refresh_session(context); });
}

void invalidate_session(CommandContext& context, const std::string& message) {
    invalidate_session_of(context, context.auth.session.generation(), message);
}

Result<void> sign_out(CommandContext& context) {
    AuthState& auth = context.auth;
    auto cleared = auth.session.transition([&] {
        auto removed = clear_stored(context.credentials);
        auth.tokens.set(std::nullopt);
        auth.pending.set(std::nullopt);
        auth.profile.set(std::nullopt);
        auth.session.advance();
        return removed;
    });
    emit_status(context);
    return cleared;
}

}  // namespace tavlo
