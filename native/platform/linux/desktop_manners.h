#pragma once
// What the web view offers beyond the page: a desktop app is not a browser tab. The secondary-click
// menu keeps only the editing actions (cut, copy, paste, select all; the inspector in debug builds),
// so Back, Forward, Stop and Reload never show, and reload keys (F5, Ctrl+R and their variants) do
// nothing, since a reload would drop the user on Home and lose what is unsaved. A page element that
// handles "contextmenu" itself keeps its own menu: WebKit asks for the native one only when the page
// did not cancel the event.

#include <webkit2/webkit2.h>

#include "platform/linux/main_window.h"

namespace tavlo::platform {

// Whether the secondary-click menu keeps an item with this stock action.
bool keeps_context_action(WebKitContextMenuAction action, DeveloperTools developer_tools);

// Whether a key press asks the web view to reload.
bool is_reload_key(guint keyval, GdkModifierType state);

// Connects the two to the view.
void keep_desktop_manners(WebKitWebView* view, DeveloperTools developer_tools);

}  // namespace tavlo::platform
