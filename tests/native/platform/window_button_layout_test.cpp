// The desktop's button-layout setting, read into the two sides of the title strip.

#include <gtest/gtest.h>

#include "platform/linux/window_button_layout.h"

namespace tavlo::platform {
namespace {

using enum WindowButton;

// Names before the colon go left and those after it go right; without a colon they all go left.
// Spaces around names are dropped, unknown names are skipped and case matters, so Close is
// ignored. A button named twice keeps its first place: close:close,minimize leaves just Minimize
// on the right.
TEST(WindowButtonLayout, ReadsBothSidesOfTheSetting) {
    struct Case {
        const char* setting;
        WindowButtonLayout expected;
    } cases[] = {
        {"menu:minimize,maximize,close", {{}, {Minimize, Maximize, Close}}},
        {"close,minimize,maximize:", {{Close, Minimize, Maximize}, {}}},
        {"appmenu:close", {{}, {Close}}},
        {"close:maximize", {{Close}, {Maximize}}},
        {"icon, minimize , close:menu", {{Minimize, Close}, {}}},
        {"minimize,maximize,close", {{Minimize, Maximize, Close}, {}}},
        {"close:close,minimize", {{Close}, {Minimize}}},
        {"menu:spacer,Close,shade", {{}, {}}},
        {"", {{}, {}}},
        {":", {{}, {}}},
        {"a:b:close", {{}, {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_window_button_layout(c.setting), c.expected) << c.setting;
}

}  // namespace
}  // namespace tavlo::platform
