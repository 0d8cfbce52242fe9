/*
 * Checks the two steps that carry the desktop's interface font to the page: picking one family
 * name from two font matches, then writing that name into a CSS custom property. In each match the
 * first string is the family asked for and the second the one found.
 */
#include "shell/desktop_font.h"

#include <gtest/gtest.h>

namespace tavlo {
namespace {

TEST(DesktopFontFamily, NamesOnlyTheFontTheListDrawsAlready) {
    struct Case {
        const char* what;
        FontMatch system_ui;
        FontMatch sans_serif;
        std::optional<std::string> named;
    };
    const Case cases[] = {
        {"the configuration's first interface font is installed", {"Cantarell", "Cantarell"},
         {"DejaVu Sans", "DejaVu Sans"}, "Cantarell"},
        {"families compare without case", {"cantarell", "Cantarell"}, {"Noto Sans", "Noto Sans"}, "Cantarell"},
        {"not installed: sans-serif matches the same font", {"Cantarell", "DejaVu Sans"},
         {"DejaVu LGC Sans", "DejaVu Sans"}, "DejaVu Sans"},
        // The engine may take either font here, depending on fontconfig's aliases: keep the list.
        {"not installed: sans-serif matches another font", {"Cantarell", "Noto Sans"},
         {"DejaVu LGC Sans", "DejaVu Sans"}, std::nullopt},
        {"no match at all", {"Cantarell", ""}, {"", ""}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktop_font_family(c.system_ui, c.sans_serif), c.named) << c.what;
}

TEST(DesktopFontStyleSheet, QuotesTheFamilySoNoNameLeavesItsString) {
    EXPECT_EQ(desktop_font_style_sheet("DejaVu Sans"), ":root { --desktop-font: \"DejaVu Sans\"; }");
    // A space closes each hex escape so that the text after it cannot join the code: a quote
    // becomes `\22 `, a backslash `\5c ` and a newline `\a `.
    EXPECT_EQ(desktop_font_style_sheet("A\"; } * { color: red; } :root { --x: \"\\\n"),
              ":root { --desktop-font: \"A\\22 ; } * { color: red; } :root { --x: \\22 \\5c \\a \"; }");
}

}  // namespace
}  // namespace tavlo
