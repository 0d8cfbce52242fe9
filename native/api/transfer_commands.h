#pragma once
// The file-transfer and link commands: uploads through pre-signed URLs, exports and downloads to a
// file the user picks, link previews and opening links in the browser. Each is registered in the
// command table and runs as its own executor task.

#include "common/json.h"
#include "common/result.h"
#include "contract/command_args.h"
#include "contract/command_context.h"

namespace tavlo {

Result<Json> documents_upload(const CommandArgs& args, CommandContext& context);
Result<Json> open_external(const CommandArgs& args, CommandContext& context);
Result<Json> project_export(const CommandArgs& args, CommandContext& context);
Result<Json> project_report_export(const CommandArgs& args, CommandContext& context);
Result<Json> artifact_export(const CommandArgs& args, CommandContext& context);
Result<Json> artifact_download_markdown(const CommandArgs& args, CommandContext& context);
Result<Json> documents_download(const CommandArgs& args, CommandContext& context);
Result<Json> link_preview(const CommandArgs& args, CommandContext& context);

}  // namespace tavlo
