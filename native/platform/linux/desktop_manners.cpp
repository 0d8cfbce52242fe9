/*
 * Cuts the web view's context menu down to a short list of stock actions. keep_desktop_manners
 * connects the handler and hands it the developer-tools setting. For each menu the handler puts
 * the items that are not separators to keeps_context_action, then rebuilds the menu from what was
 * kept.
 */
#include "platform/linux/desktop_manners.h"

#include <vector>

namespace tavlo::platform {

bool keeps_context_action(WebKitContextMenuAction action, DeveloperTools developer_tools) {
    switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
        return true;
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
        return developer_tools == DeveloperTools::On;
    // Custom items end here too: an action shows only once it is listed above.
    default:
        return false;
    }
}

namespace {

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer data) {
    const auto developer_tools = static_cast<DeveloperTools>(GPOINTER_TO_INT(data));
    // Collect the kept items first: removing while walking the list would skip entries.
    std::vector<WebKitContextMenuItem*> kept;
    for (GList* node = webkit_context_menu_get_items(menu); node; node = node->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
        if (webkit_context_menu_item_is_separator(item)) {
            // A separator needs a kept action before it. Copy, separator, Back, separator keeps
            // Copy and one separator, which the trimming below then drops.
            if (!kept.empty() && !webkit_context_menu_item_is_separator(kept.back()))
                kept.push_back(item);
            continue;
        }
        if (keeps_context_action(webkit_context_menu_item_get_stock_action(item), developer_tools))
            kept.push_back(item);
    }
    while (!kept.empty() && webkit_context_menu_item_is_separator(kept.back()))
        kept.pop_back();
    if (kept.empty())
        return TRUE;  // nothing of the page to edit here: no menu at all
    // Clearing the menu drops its references and could free the items, so ours hold them until
    // they are appended again.
    for (auto* item : kept)
        g_object_ref(item);
    webkit_context_menu_remove_all(menu);
    for (auto* item : kept) {
        webkit_context_menu_append(menu, item);
        g_object_unref(item);
    }
    return FALSE;
}

}  // namespace

void keep_desktop_manners(WebKitWebView* view, DeveloperTools developer_tools) {
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu),
                     GINT_TO_POINTER(static_cast<int>(developer_tools)));
}

}  // namespace tavlo::platform
