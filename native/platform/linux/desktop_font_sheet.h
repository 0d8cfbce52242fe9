#pragma once
// Names the desktop's interface font to the page (shell/desktop_font.h) with a user style sheet, so
// the first paint finds it without fontconfig's slow alias check and every later load keeps it.

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace tavlo::platform {

// Asks fontconfig how it matches "system-ui" and "sans-serif": the family to name, where that settles
// the font the page draws. The first use in a process loads fontconfig's configuration (1 to 9 ms
// here).
std::optional<std::string> look_up_desktop_font();

// Adds the style sheet naming `family` to `content`. Before the first load, so the first style
// resolution already has it.
void add_desktop_font_sheet(WebKitUserContentManager* content, const std::string& family);

}  // namespace tavlo::platform
