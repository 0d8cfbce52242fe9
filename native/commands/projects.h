#pragma once
// Projects, the intake interview, company resolution (streamed) and the watchlist: thin service calls.

#include "common/json.h"
#include "common/result.h"
#include "contract/command_args.h"
#include "contract/command_context.h"

namespace tavlo {

Result<Json> projects_list(const CommandArgs& args, CommandContext& context);
Result<Json> projects_get(const CommandArgs& args, CommandContext& context);
Result<Json> projects_create(const CommandArgs& args, CommandContext& context);
Result<Json> projects_remove(const CommandArgs& args, CommandContext& context);
Result<Json> project_monitors(const CommandArgs& args, CommandContext& context);
Result<Json> project_interview(const CommandArgs& args, CommandContext& context);
// Emits "entity:resolve-activity" for each "activity" event; answers the last "done" data.
Result<Json> resolve_entity(const CommandArgs& args, CommandContext& context);
Result<Json> watchlist_list(const CommandArgs& args, CommandContext& context);
Result<Json> watchlist_get(const CommandArgs& args, CommandContext& context);
Result<Json> watchlist_add(const CommandArgs& args, CommandContext& context);
Result<Json> watchlist_remove(const CommandArgs& args, CommandContext& context);
Result<Json> watchlist_resolve(const CommandArgs& args, CommandContext& context);

}  // namespace tavlo
