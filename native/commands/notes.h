/*
 * Declares command handlers that share one signature: arguments and call context in, JSON or an
 * error out. Handlers keep the args parameter even when they read nothing from it, as notes_list
 * does.
 */
#pragma once
// Notes and the daily brief: thin service calls.

#include "common/json.h"
#include "common/result.h"
#include "contract/command_args.h"
#include "contract/command_context.h"

namespace tavlo {

Result<Json> notes_list(const CommandArgs& args, CommandContext& context);
Result<Json> note_create(const CommandArgs& args, CommandContext& context);
Result<Json> note_update(const CommandArgs& args, CommandContext& context);
Result<Json> note_remove(const CommandArgs& args, CommandContext& context);
Result<Json> briefs_list(const CommandArgs& args, CommandContext& context);
Result<Json> briefs_mark_read(const CommandArgs& args, CommandContext& context);

}  // namespace tavlo
