#pragma once
// The project workspace: chat (streamed) and its history, uploaded documents, artifacts and their
// streamed generation.

#include "common/json.h"
#include "common/result.h"
#include "contract/command_args.h"
#include "contract/command_context.h"

namespace tavlo {

// Emits "project:chat-delta", "project:chat-citation" and "project:chat-retrieval" while the answer
// streams; answers the last "done" data.
Result<Json> project_chat(const CommandArgs& args, CommandContext& context);
Result<Json> project_chat_history(const CommandArgs& args, CommandContext& context);
Result<Json> documents_list(const CommandArgs& args, CommandContext& context);
Result<Json> documents_get(const CommandArgs& args, CommandContext& context);
Result<Json> documents_remove(const CommandArgs& args, CommandContext& context);
Result<Json> artifact_templates(const CommandArgs& args, CommandContext& context);
Result<Json> artifacts_list(const CommandArgs& args, CommandContext& context);
Result<Json> artifact_get(const CommandArgs& args, CommandContext& context);
Result<Json> artifact_create(const CommandArgs& args, CommandContext& context);
Result<Json> artifact_rename(const CommandArgs& args, CommandContext& context);
Result<Json> artifact_remove(const CommandArgs& args, CommandContext& context);
Result<Json> artifact_brief(const CommandArgs& args, CommandContext& context);
Result<Json> artifact_brief_history(const CommandArgs& args, CommandContext& context);
// Emits "artifact:progress" (the event's data plus `event` and `artifactCuid`) for every event but
// "done" and "error"; answers the last "done" data.
Result<Json> artifact_generate(const CommandArgs& args, CommandContext& context);

}  // namespace tavlo
