#pragma once
// The one window labelled "main": its size limits, title and icon from the configuration record, and
// its web view wired to the bridge and the navigation policy.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "manifest/app_context.h"
#include "platform/linux/call_dispatcher.h"
#include "platform/linux/ipc_bridge.h"
#include "platform/linux/navigation_policy.h"

namespace tavlo::platform {

enum class DeveloperTools { Off, On };

// On in debug builds only.
DeveloperTools developer_tools_for_this_build();

class MainWindow {
public:
    MainWindow(GtkApplication* application, const WindowConfig& config, const WindowIcon& icon,
               WebKitWebContext* web_context, CallDispatcher& dispatcher, NavigationPolicy& navigation,
               DeveloperTools developer_tools);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    const std::string& label() const { return m_label; }
    GtkWindow* window() const { return m_window; }
    WebKitWebView* view() const { return m_view; }

    // Tells the page the desktop's interface font by its family (desktop_font_sheet.h); before a load.
    void name_desktop_font(const std::string& family);
    void load(const std::string& url);
    // Loads `html` as the document at `url` (an address of the page's own scheme, which answers the
    // document's relative requests): the web process has it with the load, asking this process nothing.
    void load_document(const std::string& html, const std::string& url);
    void show();

private:
    std::string m_label;
    GtkWindow* m_window = nullptr;        // owned by GTK (the application's window list)
    WebKitWebView* m_view = nullptr;      // owned by the window
    WebKitUserContentManager* m_content;  // our reference
    std::unique_ptr<IpcBridge> m_bridge;
};

}  // namespace tavlo::platform
