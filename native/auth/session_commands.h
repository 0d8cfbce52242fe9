#pragma once
// The seven session commands of the page (none takes an argument): the two site links, the session
// status, sign-out, sign-in, the user's profile (cached for the process) and the session's scope.

#include "common/json.h"
#include "common/result.h"
#include "contract/command_args.h"
#include "contract/command_context.h"

namespace tavlo {

Result<Json> open_sign_up(const CommandArgs& args, CommandContext& context);
Result<Json> open_help(const CommandArgs& args, CommandContext& context);
Result<Json> auth_status(const CommandArgs& args, CommandContext& context);
Result<Json> sign_out(const CommandArgs& args, CommandContext& context);
Result<Json> start_sign_in(const CommandArgs& args, CommandContext& context);
Result<Json> user_profile(const CommandArgs& args, CommandContext& context);
Result<Json> whoami(const CommandArgs& args, CommandContext& context);

// {"name", "email", "avatarUrl"} from the claims of a user-information answer (strings or null).
Json profile_from_claims(const Json& claims);

// {"orgUuid", "workspaceUuid", "scopeKind", "canRead", "canWrite", "raw"} from a session answer.
Json session_info_from(const Json& answer);

}  // namespace tavlo
