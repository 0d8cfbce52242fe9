#pragma once
// Opens a URL with the desktop's default handler through GIO: no shell and no command line is
// involved, so the URL's text can never become part of a command.

#include <string>

#include "common/result.h"

namespace tavlo::platform {

Result<void> open_url_with_desktop(const std::string& url);

}  // namespace tavlo::platform
