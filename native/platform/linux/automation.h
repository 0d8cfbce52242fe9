#pragma once
// WebDriver automation (WebKitWebDriver) of the main window, for the test flavour only. Whether a
// build allows it is decided when this one file is compiled (CMake option TAVLO_AUTOMATION, refused
// for the hosted flavour): every other build leaves automation off, so a driver gets no session.

#include <webkit2/webkit2.h>

#include <functional>

namespace tavlo::platform {

// What a driver's "browserName" capability must name.
inline constexpr const char* kAutomationBrowserName = "tavlo";

// True only in a build made with TAVLO_AUTOMATION=ON.
bool automation_allowed();

struct AutomationTarget {
    const char* browser_name;  // what a driver's "browserName" capability must say
    unsigned major, minor, micro;
    std::function<WebKitWebView*()> view;  // the window "main"'s view, once it exists
    std::function<void()> quit;            // the driver's session ended
};

// Lets a driver's session drive `target.view()` when automation is allowed; otherwise makes sure the
// context refuses it.
void enable_automation(WebKitWebContext* context, AutomationTarget target);

}  // namespace tavlo::platform
