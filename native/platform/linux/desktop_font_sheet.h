#pragma once
// Names the desktop's interface font to the page (shell/desktop_font.h) with a user style sheet, so
// the first paint finds it without fontconfig's slow alias check and every later load keeps it.

#include <webkit2/webkit2.h>

namespace tavlo::platform {

// Asks fontconfig how it matches "system-ui" and "sans-serif" and, where that settles the font the
// page draws, adds the style sheet to `content`. Call it before the first load.
void add_desktop_font_sheet(WebKitUserContentManager* content);

}  // namespace tavlo::platform
