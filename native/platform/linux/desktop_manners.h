#pragma once
// What the web view offers beyond the page: a desktop app is not a browser tab. The secondary-click
// menu keeps only the editing actions (cut, copy, paste, select all; the inspector in debug builds),
// so Back, Forward, Stop and Reload never show: a reload would drop the user on Home and lose what is
// unsaved. (WebKitGTK binds no reload keys of its own; F5 and Ctrl+R reach the page as plain keys,
// which tests/e2e/test_desktop_manners.py keeps checking.) A page element that handles "contextmenu"
// itself keeps its own menu: WebKit asks for the native one only when the page did not cancel the event.

#include <webkit2/webkit2.h>

#include "platform/linux/main_window.h"

namespace tavlo::platform {

// Whether the secondary-click menu keeps an item with this stock action.
bool keeps_context_action(WebKitContextMenuAction action, DeveloperTools developer_tools);

// Connects the menu filter to the view.
void keep_desktop_manners(WebKitWebView* view, DeveloperTools developer_tools);

}  // namespace tavlo::platform
