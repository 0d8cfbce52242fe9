#pragma once
// The bearer token of every service call, refreshed first when it expires within 60 seconds, and the
// two ways a session ends on this side: invalidation (it cannot be renewed) and the user's sign-out.

#include <string>

#include "common/result.h"
#include "contract/command_context.h"

namespace tavlo {

// The access token, or one of: "not signed in"; "Your session can't be renewed — sign in again.";
// "token refresh failed (<error>) — sign in again"; "keychain: <error>" (the refreshed tokens are
// kept in memory and used, but could not be stored). Overlapping calls share one refresh.
Result<std::string> valid_access_token(CommandContext& context);

// Ends the session: deletes the stored tokens, empties the cache and tells the page with "auth:error"
// carrying `message`. A pending sign-in stays.
void invalidate_session(CommandContext& context, const std::string& message);

// The user's sign-out: the stored tokens, the cache, a pending sign-in and the profile are dropped and
// "auth:changed" goes out. Fails with "keychain: <error>" when the stored tokens could not be deleted
// (the status then still says signed in, read back from the item that stayed).
Result<void> sign_out(CommandContext& context);

}  // namespace tavlo
