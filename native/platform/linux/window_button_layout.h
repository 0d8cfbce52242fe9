#pragma once
// Which window buttons the desktop wants, and on which side: GTK's "gtk-decoration-layout" setting,
// e.g. "menu:minimize,maximize,close" (buttons on the right) or "close,minimize,maximize:" (on the left).

#include <string_view>
#include <vector>

namespace tavlo::platform {

enum class WindowButton { Minimize, Maximize, Close };

struct WindowButtonLayout {
    std::vector<WindowButton> start;  // left of the strip, in order
    std::vector<WindowButton> end;    // right of the strip, in order

    bool operator==(const WindowButtonLayout&) const = default;
};

// Names other than the three buttons ("menu", "icon", "appmenu", unknown ones) are skipped, and a
// button named twice is shown once. Without a ":" every named button goes to the start, as GTK does.
WindowButtonLayout parse_window_button_layout(std::string_view setting);

}  // namespace tavlo::platform
