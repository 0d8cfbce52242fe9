/*
 * Splits a window button setting at its first colon into start and end buttons, keeping their
 * order: "close:minimize,maximize" gives close at the start, then minimize and maximize at the
 * end.
 */
#include "platform/linux/window_button_layout.h"

#include <algorithm>
#include <optional>

namespace tavlo::platform {

namespace {

std::optional<WindowButton> button_named(std::string_view name) {
    while (!name.empty() && name.front() == ' ')
        name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    if (name == "minimize")
        return WindowButton::Minimize;
    if (name == "maximize")
        return WindowButton::Maximize;
    if (name == "close")
        return WindowButton::Close;
    return std::nullopt;
}

// Looks at both sides, so in "close:minimize,close" the second close is dropped.
bool already_placed(const WindowButtonLayout& layout, WindowButton button) {
    return std::ranges::find(layout.start, button) != layout.start.end() ||
           std::ranges::find(layout.end, button) != layout.end.end();
}

void add_side(std::string_view names, std::vector<WindowButton>& side, WindowButtonLayout& layout) {
    while (true) {
        auto comma = names.find(',');
        // Without a comma, `comma` is npos and substr takes the rest. Empty and unknown names are
        // skipped.
        if (auto button = button_named(names.substr(0, comma)); button && !already_placed(layout, *button))
            side.push_back(*button);
        if (comma == std::string_view::npos)
            return;
        names.remove_prefix(comma + 1);
    }
}

}  // namespace

WindowButtonLayout parse_window_button_layout(std::string_view setting) {
    WindowButtonLayout layout;
    auto colon = setting.find(':');
    add_side(setting.substr(0, colon), layout.start, layout);
    // Without a colon all names go to the start and the end stays empty.
    if (colon != std::string_view::npos)
        add_side(setting.substr(colon + 1), layout.end, layout);
    return layout;
}

}  // namespace tavlo::platform
