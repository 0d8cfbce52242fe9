/*
 * Connects a WebDriver session to the one main window, or switches automation off, depending on a
 * compile-time define. enable_automation stores the target and waits for the context's signal; the
 * session handlers then read the view and the quit action from that shared instance.
 */
#include "platform/linux/automation.h"

namespace tavlo::platform {

#ifdef TAVLO_ALLOW_AUTOMATION

bool automation_allowed() { return true; }

namespace {

// One target per process (there is one main window); it lives as long as the process.
AutomationTarget& target() {
    static AutomationTarget instance;
    return instance;
}

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer) {
    // The session drives the one window there is; it never opens another.
    return target().view ? target().view() : nullptr;
}

void on_will_close(WebKitAutomationSession*, gpointer) {
    if (target().quit)
        target().quit();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, target().browser_name);
    webkit_application_info_set_version(info, target().major, target().minor, target().micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The view is looked up when the session asks for it, so a window created after
    // enable_automation is still found.
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), nullptr);
    g_signal_connect(session, "will-close", G_CALLBACK(on_will_close), nullptr);
}

}  // namespace

void enable_automation(WebKitWebContext* context, AutomationTarget automation) {
    // Stored before the signal is connected, because the handlers read name, version and callbacks
    // from it.
    target() = std::move(automation);
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
}

#else

bool automation_allowed() { return false; }

void enable_automation(WebKitWebContext* context, AutomationTarget) {
    webkit_web_context_set_automation_allowed(context, FALSE);
}

#endif

}  // namespace tavlo::platform
