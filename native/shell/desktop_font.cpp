#include "shell/desktop_font.h"

#include <cstdio>

#include "common/url.h"

namespace tavlo {

namespace {

bool same_family(std::string_view a, std::string_view b) { return ascii_lowercase(a) == ascii_lowercase(b); }

}  // namespace

std::optional<std::string> desktop_font_family(const FontMatch& system_ui, const FontMatch& sans_serif) {
    if (system_ui.matched.empty())
        return std::nullopt;
    if (same_family(system_ui.configured, system_ui.matched) || same_family(system_ui.matched, sans_serif.matched))
        return system_ui.matched;
    return std::nullopt;
}

std::string desktop_font_style_sheet(std::string_view family) {
    // Inside the quotes only the quote, the backslash and line breaks need escaping; every control
    // character goes as a hexadecimal escape, with the space that ends it.
    std::string quoted = "\"";
    for (unsigned char c : family) {
        if (c == '"' || c == '\\' || c < 0x20 || c == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%x ", c);
            quoted += escape;
        } else {
            quoted += char(c);
        }
    }
    quoted += '"';
    return ":root { --desktop-font: " + quoted + "; }";
}

}  // namespace tavlo
