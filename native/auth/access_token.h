#pragma once
// The bearer token of every service call, refreshed first when it expires within 60 seconds.

#include <string>

#include "common/result.h"
#include "shell/command_context.h"

namespace tavlo {

Result<std::string> valid_access_token(CommandContext& context);

}  // namespace tavlo
