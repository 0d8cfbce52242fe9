#pragma once
// The desktop's interface font, named to the page by its family.
//
// The page asks for "system-ui, sans-serif". WebKit hands each family to fontconfig and keeps the
// font it matches only if its family is the first one fontconfig's configuration put in the pattern,
// or else after checking that the two are strong aliases: one fontconfig match for each of the
// hundred-odd families in the pattern. Where the configuration's first interface font is not
// installed (fontconfig's own list starts with Cantarell, which desktops other than GNOME seldom
// have), every face of every size and weight pays that check before the first paint. Named by the
// family fontconfig actually matches, the same font is found at once.

#include <optional>
#include <string>
#include <string_view>

namespace tavlo {

// What fontconfig makes of a family: the first family once its configuration has substituted the
// pattern, and the family of the font it matches.
struct FontMatch {
    std::string configured;
    std::string matched;
};

// The family to name before "system-ui, sans-serif": the font fontconfig matches for "system-ui",
// when that is certainly the font the list draws now, either because it is the configuration's own
// first choice or because "sans-serif" (which WebKit takes whatever it matches) matches it too.
// Otherwise none, and the list stays as it is.
std::optional<std::string> desktop_font_family(const FontMatch& system_ui, const FontMatch& sans_serif);

// A style sheet giving the page's root the family as "--desktop-font", a quoted CSS string.
std::string desktop_font_style_sheet(std::string_view family);

}  // namespace tavlo
