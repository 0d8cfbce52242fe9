#pragma once
// The running application as commands see it (AppHandle): events to the page, the main window's
// focus, the desktop's URL handler and the save panel. Every GTK and WebKit call it makes happens on
// the main thread; the methods themselves are callable from any thread.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/linux/event_batcher.h"
#include "platform/linux/navigation_policy.h"
#include "contract/app_handle.h"

namespace tavlo::platform {

class GtkAppHandle final : public AppHandle {
public:
    explicit GtkAppHandle(UrlOpener open_url);

    // Called on the main thread once the main window and its web view exist (and with nullptrs when
    // they are gone). Events emitted before that are dropped: there is no page to hear them.
    void attach_main_window(GtkWindow* window, WebKitWebView* view);

    Result<void> emit(std::string_view event, const Json& payload) override;
    Result<void> emit_json_text(std::string_view event, std::string_view payload) override;
    void focus_main_window() override;
    Result<void> open_url(const std::string& url) override;
    Result<std::optional<std::string>> ask_save_location(const std::string& suggested_name) override;
    void post_to_main(std::function<void()> work) override;
    bool chosen_in_open_panel(const std::string& path) const override;

    // The open panel's answer: these paths may be read for the page from now on.
    void grant_chosen_files(const std::vector<std::string>& paths);

private:
    void deliver_events(const std::string& script);

    UrlOpener m_open_url;
    EventBatcher m_events;
    mutable std::mutex m_chosen_mutex;
    std::set<std::string, std::less<>> m_chosen_files;  // for the whole run
    // Main-thread only.
    GtkWindow* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
};

}  // namespace tavlo::platform
