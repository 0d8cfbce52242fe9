/*
 * Assembles the application window around one web view. The constructor fixes the view's settings,
 * content manager and web context as it creates the view, then attaches the bridge and the
 * navigation policy, and lastly places the view in the window. Loading is left to separate calls,
 * so the handlers are in place before the first document. The content manager is shared by the
 * view, the bridge, the font sheet and the client-side frame.
 */
#include "platform/linux/main_window.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "manifest/config.h"
#include "platform/linux/automation.h"
#include "platform/linux/desktop_font_sheet.h"
#include "platform/linux/desktop_manners.h"
#include "platform/linux/gobject_ptr.h"
#include "platform/linux/window_frame.h"

namespace tavlo::platform {

DeveloperTools developer_tools_for_this_build() {
#ifdef NDEBUG
    return DeveloperTools::Off;
#else
    return DeveloperTools::On;
#endif
}

namespace {

// Returns a new reference that the caller must release; the constructor does so through GObjectPtr
// once the view holds its own.
WebKitSettings* make_settings(DeveloperTools developer_tools) {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, developer_tools == DeveloperTools::On);
    // Debug builds also echo the page's console to standard output.
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, developer_tools == DeveloperTools::On);
    // Pop-ups only from a user's action, and those go to the browser (navigation policy).
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    return settings;
}

// The byte count must match exactly, since the pixbuf reads the buffer unchecked: a 32 by 32 icon
// needs 32 * 32 * 4 = 4096 bytes. On a mismatch the window simply gets no icon of its own.
void set_icon(GtkWindow* window, const WindowIcon& icon) {
    if (icon.width <= 0 || icon.height <= 0 || icon.rgba.size() != size_t(icon.width) * icon.height * 4)
        return;
    // The pixels are compiled in and live for the process: the pixbuf can borrow them.
    GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                          icon.height, icon.width * 4, nullptr, nullptr));
    gtk_window_set_icon(window, pixbuf.get());
}

}  // namespace

MainWindow::MainWindow(GtkApplication* application, const WindowConfig& config, const WindowIcon& icon,
                       WebKitWebContext* web_context, CallDispatcher& dispatcher, NavigationPolicy& navigation,
                       DeveloperTools developer_tools)
    : m_label(config.label), m_content(webkit_user_content_manager_new()) {
    m_window = GTK_WINDOW(gtk_application_window_new(application));
    gtk_widget_set_name(GTK_WIDGET(m_window), m_label.c_str());
    gtk_window_set_title(m_window, config.title.c_str());
    gtk_window_set_default_size(m_window, config.width, config.height);
    gtk_window_set_resizable(m_window, config.resizable);
    gtk_window_set_decorated(m_window, config.decorations);
    set_icon(m_window, icon);

    GObjectPtr<WebKitSettings> settings(make_settings(developer_tools));
    // The web context and the content manager can be set only while the view is being constructed,
    // hence g_object_new with properties instead of setters afterwards.
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                          m_content, "settings", settings.get(), "is-controlled-by-automation",
                                          automation_allowed(), nullptr));
    m_bridge = std::make_unique<IpcBridge>(m_content, m_view, dispatcher, std::string(kPageOrigin));
    navigation.attach(m_view);
    keep_desktop_manners(m_view, developer_tools);
    // A title bar laid over the page is, here, the page's own strip: no system title bar at all.
    if (config.decorations && config.title_bar_style == TitleBarStyle::Overlay)
        install_client_side_frame(m_window, m_view, m_content);
    else
        gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    keep_visible_minimum_size(m_window, config.min_width, config.min_height);
}

MainWindow::~MainWindow() {
    // The bridge holds a raw pointer to the content manager, so it goes first. Left to member
    // destruction, it would be destroyed after this body, when our reference is already gone.
    m_bridge.reset();
    g_object_unref(m_content);
}

void MainWindow::name_desktop_font(const std::string& family) { add_desktop_font_sheet(m_content, family); }

void MainWindow::load(const std::string& url) { webkit_web_view_load_uri(m_view, url.c_str()); }

void MainWindow::load_document(const std::string& html, const std::string& url) {
    // g_bytes_new copies the text, so the caller's string may die before the load finishes; the
    // unref below drops just our own share.
    GBytes* bytes = g_bytes_new(html.data(), html.size());
    webkit_web_view_load_bytes(m_view, bytes, "text/html", "UTF-8", url.c_str());
    g_bytes_unref(bytes);
}

void MainWindow::show() {
    gtk_widget_show_all(GTK_WIDGET(m_window));
    gtk_window_present(m_window);
}

}  // namespace tavlo::platform
