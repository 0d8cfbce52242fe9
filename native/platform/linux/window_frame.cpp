#include "platform/linux/window_frame.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/linux/bridge_scripts.h"
#include "platform/linux/gobject_ptr.h"
#include "platform/linux/window_button_layout.h"

namespace tavlo::platform {

namespace {

// The strip's height (the page's titlebar token, 2.25rem) and the buttons' size within it; the
// page's window-button space (its traffic-lights token) is wide enough for three of them.
constexpr int kStripHeight = 36;
constexpr int kStripInset = 8;
constexpr int kButtonGap = 4;

// The buttons take the strip's colours (the page's rail tokens) in either look, so they read as part
// of it; everything else about them is the GTK theme's. Where no compositor runs, GTK draws a solid
// border instead of a shadow, in the theme's light colours and lighter still while a dialog holds the
// window (backdrop): it takes the rail's background of the page's look, so the window has one edge.
constexpr const char* kButtonStyle = R"CSS(
button.tavlo-window-button {
  min-width: 20px; min-height: 20px; padding: 4px; margin: 0;
  border: none; border-radius: 6px; box-shadow: none; -gtk-icon-shadow: none;
  background-color: transparent; background-image: none; color: #66727b;
}
button.tavlo-window-button:hover { background-color: rgba(21, 27, 30, 0.06); color: #1b232c; }
button.tavlo-window-button:active { background-color: rgba(21, 27, 30, 0.11); color: #1b232c; }
button.tavlo-window-button.dark { color: #8b968f; }
button.tavlo-window-button.dark:hover { background-color: rgba(255, 255, 255, 0.06); color: #e4e9e6; }
button.tavlo-window-button.dark:active { background-color: rgba(255, 255, 255, 0.12); color: #e4e9e6; }
window.tavlo-frame.solid-csd decoration, window.tavlo-frame.solid-csd decoration:backdrop {
  background-color: #f0f2ed; border-color: #f0f2ed; box-shadow: none;
}
window.tavlo-frame.dark.solid-csd decoration, window.tavlo-frame.dark.solid-csd decoration:backdrop {
  background-color: #151c1f; border-color: #151c1f;
}
)CSS";

constexpr const char* kFrameKey = "tavlo-window-frame";

struct MinimumSize {
    int width;
    int height;
    int applied_width = 0;  // the size hint last given
    int applied_height = 0;
};
constexpr const char* kMinimumKey = "tavlo-minimum-size";

// The overlay's state; it lives as long as the overlay (set as its object data).
struct FrameButtons {
    GtkWindow* window = nullptr;
    GtkWidget* start = nullptr;  // button box at the strip's left end
    GtkWidget* end = nullptr;    // and at its right end
    std::vector<GtkWidget*> maximize_buttons;
    bool dark = false;
};

FrameButtons* frame_of(gpointer overlay) {
    return static_cast<FrameButtons*>(g_object_get_data(G_OBJECT(overlay), kFrameKey));
}

void install_button_style() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(), kButtonStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider.get()),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

bool is_maximized(GtkWindow* window) { return gtk_window_is_maximized(window); }

void show_maximize_state(FrameButtons& frame, bool maximized) {
    const char* icon = maximized ? "window-restore-symbolic" : "window-maximize-symbolic";
    const char* label = maximized ? "Restore" : "Maximize";
    for (GtkWidget* button : frame.maximize_buttons) {
        GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_MENU);
        gtk_widget_show(image);
        gtk_button_set_image(GTK_BUTTON(button), image);
        gtk_widget_set_tooltip_text(button, label);
        atk_object_set_name(gtk_widget_get_accessible(button), label);
    }
}

void show_theme(FrameButtons& frame) {
    GtkStyleContext* window_style = gtk_widget_get_style_context(GTK_WIDGET(frame.window));
    if (frame.dark)
        gtk_style_context_add_class(window_style, "dark");
    else
        gtk_style_context_remove_class(window_style, "dark");
    for (GtkWidget* box : {frame.start, frame.end}) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(box));
        for (GList* item = children; item; item = item->next) {
            GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(item->data));
            if (frame.dark)
                gtk_style_context_add_class(style, "dark");
            else
                gtk_style_context_remove_class(style, "dark");
        }
        g_list_free(children);
    }
}

GtkWidget* make_button(FrameButtons& frame, WindowButton kind) {
    struct Look {
        const char* icon;
        const char* label;
        const char* style_class;
    };
    Look look = kind == WindowButton::Minimize   ? Look{"window-minimize-symbolic", "Minimize", "minimize"}
                : kind == WindowButton::Maximize ? Look{"window-maximize-symbolic", "Maximize", "maximize"}
                                                 : Look{"window-close-symbolic", "Close", "close"};
    GtkWidget* button = gtk_button_new_from_icon_name(look.icon, GTK_ICON_SIZE_MENU);
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    gtk_button_set_always_show_image(GTK_BUTTON(button), TRUE);
    gtk_widget_set_can_focus(button, FALSE);  // the keyboard stays with the page
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    gtk_widget_set_tooltip_text(button, look.label);
    atk_object_set_name(gtk_widget_get_accessible(button), look.label);
    GtkStyleContext* style = gtk_widget_get_style_context(button);
    gtk_style_context_add_class(style, "titlebutton");
    gtk_style_context_add_class(style, look.style_class);
    gtk_style_context_add_class(style, "tavlo-window-button");

    GtkWindow* window = frame.window;
    switch (kind) {
    case WindowButton::Minimize:
        g_signal_connect_swapped(button, "clicked", G_CALLBACK(gtk_window_iconify), window);
        break;
    case WindowButton::Maximize:
        g_signal_connect_swapped(button, "clicked", G_CALLBACK(toggle_maximized), window);
        frame.maximize_buttons.push_back(button);
        break;
    case WindowButton::Close:
        g_signal_connect_swapped(button, "clicked", G_CALLBACK(gtk_window_close), window);
        break;
    }
    return button;
}

void fill_box(FrameButtons& frame, GtkWidget* box, const std::vector<WindowButton>& buttons) {
    GList* old = gtk_container_get_children(GTK_CONTAINER(box));
    for (GList* item = old; item; item = item->next)
        gtk_widget_destroy(GTK_WIDGET(item->data));
    g_list_free(old);
    for (WindowButton kind : buttons) {
        GtkWidget* button = make_button(frame, kind);
        gtk_widget_show_all(button);
        gtk_container_add(GTK_CONTAINER(box), button);
    }
    gtk_widget_set_visible(box, !buttons.empty());
}

void show_layout(FrameButtons& frame) {
    GCharPtr setting;
    g_object_get(gtk_widget_get_settings(GTK_WIDGET(frame.window)), "gtk-decoration-layout", &setting, nullptr);
    WindowButtonLayout layout = parse_window_button_layout(setting ? setting.get() : "");
    frame.maximize_buttons.clear();
    fill_box(frame, frame.start, layout.start);
    fill_box(frame, frame.end, layout.end);
    show_maximize_state(frame, is_maximized(frame.window));
    show_theme(frame);
}

void on_layout_changed(GtkSettings*, GParamSpec*, gpointer overlay) {
    if (auto* frame = frame_of(overlay))
        show_layout(*frame);
}

// Follows the same state the button's action reads, so its label and what it does always agree.
void on_maximized_changed(GtkWindow* window, GParamSpec*, gpointer overlay) {
    if (auto* frame = frame_of(overlay))
        show_maximize_state(*frame, is_maximized(window));
}

void on_theme_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer overlay) {
    auto* frame = frame_of(overlay);
    JSCValue* message = webkit_javascript_result_get_js_value(result);
    if (!frame || !jsc_value_is_string(message))
        return;
    GCharPtr text(jsc_value_to_string(message));
    frame->dark = std::string_view(text.get()) == "dark";
    show_theme(*frame);
}

GtkWidget* make_button_box(GtkAlign side) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kButtonGap);
    gtk_widget_set_halign(box, side);
    gtk_widget_set_valign(box, GTK_ALIGN_START);
    gtk_widget_set_size_request(box, -1, kStripHeight);
    gtk_widget_set_margin_start(box, kStripInset);
    gtk_widget_set_margin_end(box, kStripInset);
    gtk_widget_set_no_show_all(box, TRUE);  // shown only while it holds buttons
    return box;
}

// The size hints count GTK's client-side shadow, which the display server leaves out of the visible
// window; the solid border drawn without a compositor is part of it. The shadow's width is what the
// window holds around its content while GTK draws no solid border; it is gone while the window is
// maximised or tiled, when the last hints stay.
void fit_minimum_to_frame(GtkWidget* window, GdkRectangle*, gpointer) {
    auto* minimum = static_cast<MinimumSize*>(g_object_get_data(G_OBJECT(window), kMinimumKey));
    GtkWidget* content = gtk_bin_get_child(GTK_BIN(window));
    GdkWindow* surface = gtk_widget_get_window(window);
    if (!minimum || !content || !surface)
        return;
    constexpr auto kWithoutShadow = GdkWindowState(GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN |
                                                   GDK_WINDOW_STATE_TILED);
    if (gdk_window_get_state(surface) & kWithoutShadow)
        return;
    int shadow_width = 0, shadow_height = 0;
    if (!gtk_style_context_has_class(gtk_widget_get_style_context(window), "solid-csd")) {
        GtkAllocation whole, inner;
        gtk_widget_get_allocation(window, &whole);
        gtk_widget_get_allocation(content, &inner);
        shadow_width = std::max(0, whole.width - inner.width);
        shadow_height = std::max(0, whole.height - inner.height);
    }
    GdkGeometry limits{};
    limits.min_width = minimum->width + shadow_width;
    limits.min_height = minimum->height + shadow_height;
    if (limits.min_width == minimum->applied_width && limits.min_height == minimum->applied_height)
        return;
    minimum->applied_width = limits.min_width;
    minimum->applied_height = limits.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
}

}  // namespace

void keep_visible_minimum_size(GtkWindow* window, int width, int height) {
    auto* minimum = new MinimumSize{width, height};
    g_object_set_data_full(G_OBJECT(window), kMinimumKey, minimum,
                           +[](gpointer data) { delete static_cast<MinimumSize*>(data); });
    GdkGeometry limits{};
    limits.min_width = width;
    limits.min_height = height;
    gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
    minimum->applied_width = width;
    minimum->applied_height = height;
    // The shadow comes and goes with the desktop's compositor; the allocation shows its width.
    g_signal_connect_after(window, "size-allocate", G_CALLBACK(fit_minimum_to_frame), nullptr);
}

std::string_view window_theme_script() {
    return R"JS((() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.tavloWindowTheme;
  if (!handler) return;
  let reported = null;
  const report = () => {
    const root = document.documentElement;
    const look = root && root.getAttribute('data-theme') === 'dark' ? 'dark' : 'light';
    if (look === reported) return;
    reported = look;
    handler.postMessage(look);
  };
  const watch = () => {
    report();
    new MutationObserver(report).observe(document.documentElement, { attributes: true, attributeFilter: ['data-theme'] });
  };
  if (document.documentElement) watch();
  else document.addEventListener('DOMContentLoaded', watch, { once: true });
})();
)JS";
}

void install_client_side_frame(GtkWindow* window, WebKitWebView* view, WebKitUserContentManager* content) {
    install_button_style();
    // An empty title bar widget makes GTK draw the frame itself; it is never shown, so the window
    // keeps its configured size with no title bar band.
    GtkWidget* title_bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_no_show_all(title_bar, TRUE);
    gtk_window_set_titlebar(window, title_bar);
    gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(window)), "tavlo-frame");

    GtkWidget* overlay = gtk_overlay_new();
    auto* frame = new FrameButtons{window, make_button_box(GTK_ALIGN_START), make_button_box(GTK_ALIGN_END), {}, false};
    g_object_set_data_full(G_OBJECT(overlay), kFrameKey, frame,
                           +[](gpointer data) { delete static_cast<FrameButtons*>(data); });
    gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view));
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), frame->start);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), frame->end);
    gtk_container_add(GTK_CONTAINER(window), overlay);
    show_layout(*frame);

    g_signal_connect_object(gtk_widget_get_settings(GTK_WIDGET(window)), "notify::gtk-decoration-layout",
                            G_CALLBACK(on_layout_changed), overlay, GConnectFlags(0));
    g_signal_connect_object(window, "notify::is-maximized", G_CALLBACK(on_maximized_changed), overlay,
                            GConnectFlags(0));

    add_top_frame_script(content, window_theme_script(), kBridgeWorld);
    std::string signal = std::string("script-message-received::") + kWindowThemeHandler;
    g_signal_connect_object(content, signal.c_str(), G_CALLBACK(on_theme_message), overlay, GConnectFlags(0));
    webkit_user_content_manager_register_script_message_handler_in_world(content, kWindowThemeHandler, kBridgeWorld);
}

void toggle_maximized(GtkWindow* window) {
    if (is_maximized(window))
        gtk_window_unmaximize(window);
    else
        gtk_window_maximize(window);
}

}  // namespace tavlo::platform
