#pragma once
// Browser sign-in with the authorization-code grant and PKCE (S256): the authorization page opens in
// the default browser, the redirect comes back as a tavlo://auth/callback deep link (deep_link.h), and
// the code is exchanged for tokens, which are stored and announced with "auth:changed". Failures after
// the browser opened reach the page as "auth:error".

#include <cstdint>
#include <string>

#include "auth/auth_config.h"
#include "auth/auth_state.h"
#include "common/form_encoding.h"
#include "common/result.h"
#include "contract/command_context.h"

namespace tavlo {

// A fresh verifier (32 random bytes) and state (16 random bytes), both base64url without padding.
PendingSignIn new_pending_sign_in();

// base64url (no padding) of the SHA-256 of the verifier's text.
std::string code_challenge(const std::string& verifier);

// The authorization URL for a pending sign-in: the settings' authorize_url with the seven query
// parameters in form encoding; the error is the URL parser's when authorize_url does not parse.
Result<std::string> authorization_url(const AuthConfig& config, const PendingSignIn& pending);

// Replaces any pending sign-in with a new one and asks the desktop to open the authorization page.
// Fails with the URL parser's text, or "could not open browser: " and the opener's (the new pending
// sign-in then stays in place).
Result<void> start_sign_in(CommandContext& context);

// The code exchange, run as an executor task by handle_deep_link. `generation` is the session
// generation when the redirect was accepted: a sign-out since then makes the result be dropped.
void handle_callback(CommandContext context, std::string code, std::string verifier, uint64_t generation);

// POST of the form to the token endpoint; used by the code exchange and the refresh. Errors:
//   "token request failed: " + the transport's text           (no answer)
//   "token endpoint returned " + status + ": " + body          (status outside 2xx)
//   "token response parse failed: " + description              (unreadable answer)
// `answered_status`, when given, receives the HTTP status of the answer (0 when none arrived).
Result<StoredTokens> request_tokens(CommandContext& context, const AuthConfig& config, const QueryPairs& form,
                                    int* answered_status = nullptr);

}  // namespace tavlo
