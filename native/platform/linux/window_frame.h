#pragma once
// One title bar: the page's title strip. The window gets a client-side frame (GTK draws the resize
// edges and the shadow) with no title bar of its own, and the window's minimise / maximise / close
// buttons are GTK buttons laid over the strip, on the side the desktop's button layout names. They
// take their colours from the page's light or dark look, which a script in the bridge's isolated
// world reports.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

namespace tavlo::platform {

// The message handler's name in the bridge's isolated world.
inline constexpr const char* kWindowThemeHandler = "tavloWindowTheme";

// Reports the page's look ("light" or "dark", from the root element's data-theme) whenever it changes.
std::string_view window_theme_script();

// Puts `view` into the window under the overlaid buttons and replaces the system title bar with an
// empty one that is never shown.
void install_client_side_frame(GtkWindow* window, WebKitWebView* view, WebKitUserContentManager* content);

// Keeps the visible window (frame included, client-side shadow left out) at least `width` x `height`
// on every display server, with or without a compositor. Call once the window holds its content.
void keep_visible_minimum_size(GtkWindow* window, int width, int height);

// Maximises the window, or restores it when it is maximised.
void toggle_maximized(GtkWindow* window);

}  // namespace tavlo::platform
