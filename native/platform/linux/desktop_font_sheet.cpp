#include "platform/linux/desktop_font_sheet.h"

#include <fontconfig/fontconfig.h>

#include "shell/desktop_font.h"

namespace tavlo::platform {

namespace {

// The pattern as WebKit builds it for a family: scalable fonts only, then the configuration's and
// the default substitutions.
FontMatch match_family(const char* family) {
    FontMatch found;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return found;
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcChar8* name = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &name) == FcResultMatch)
        found.configured = reinterpret_cast<const char*>(name);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
            found.matched = reinterpret_cast<const char*>(name);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

std::optional<std::string> look_up_desktop_font() {
    return desktop_font_family(match_family("system-ui"), match_family("sans-serif"));
}

void add_desktop_font_sheet(WebKitUserContentManager* content, const std::string& family) {
    // The user level, below every rule of the page's own, and the top frame only.
    WebKitUserStyleSheet* sheet =
        webkit_user_style_sheet_new(desktop_font_style_sheet(family).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                    WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content, sheet);
    webkit_user_style_sheet_unref(sheet);
}

}  // namespace tavlo::platform
