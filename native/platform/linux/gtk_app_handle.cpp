#include "platform/linux/gtk_app_handle.h"

#include "platform/linux/main_thread.h"
#include "platform/linux/save_panel.h"

namespace tavlo::platform {

GtkAppHandle::GtkAppHandle(UrlOpener open_url)
    : m_open_url(std::move(open_url)), m_events([this](const std::string& script) { deliver_events(script); }) {}

void GtkAppHandle::attach_main_window(GtkWindow* window, WebKitWebView* view) {
    m_window = window;
    m_view = view;
}

Result<void> GtkAppHandle::emit(std::string_view event, const Json& payload) {
    m_events.push(event, payload);
    return {};
}

Result<void> GtkAppHandle::emit_json_text(std::string_view event, std::string_view payload) {
    m_events.push_json_text(event, payload);
    return {};
}

void GtkAppHandle::deliver_events(const std::string& script) {
    if (!m_view)
        return;
    // Runs in the page's own world, top frame; evaluations reach the page in the order they are made.
    webkit_web_view_evaluate_javascript(m_view, script.data(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

void GtkAppHandle::focus_main_window() {
    auto present = [this] {
        if (m_window)
            gtk_window_present(m_window);
    };
    // A later launch arrives on the main thread with its activation token set on the display for the
    // length of the hand-off: presenting now is what spends it (Wayland raises only with a token).
    if (on_main_thread())
        present();
    else
        platform::post_to_main(present);
}

Result<void> GtkAppHandle::open_url(const std::string& url) {
    if (on_main_thread())
        return m_open_url(url);
    // GIO's handler lookup may talk to the desktop portal: keep it on the main loop.
    return call_on_main_and_wait([this, url] { return m_open_url(url); });
}

Result<std::optional<std::string>> GtkAppHandle::ask_save_location(const std::string& suggested_name) {
    if (on_main_thread())
        return fail("the save panel cannot be shown from the main thread");
    return call_on_main_and_wait([this, suggested_name]() -> Result<std::optional<std::string>> {
        if (!m_window)
            return fail("the main window is gone");
        return run_save_panel(m_window, suggested_name);
    });
}

bool GtkAppHandle::chosen_in_open_panel(const std::string& path) const {
    std::lock_guard lock(m_chosen_mutex);
    return m_chosen_files.contains(path);
}

void GtkAppHandle::grant_chosen_files(const std::vector<std::string>& paths) {
    std::lock_guard lock(m_chosen_mutex);
    m_chosen_files.insert(paths.begin(), paths.end());
}

void GtkAppHandle::post_to_main(std::function<void()> work) { platform::post_to_main(std::move(work)); }

}  // namespace tavlo::platform
