#include "manifest/access.h"


namespace tavlo {

namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

struct PluginRows {
    std::string_view plugin;
    std::vector<std::string_view> commands;
};

// The one capability, resolved: what the page of the window "main" may call when it is the
// application's own page. The built-in plugins' default sets, the dialog's open and save, the
// notification and updater defaults and the process's restart. Nothing of opener or deep-link: the
// application opens URLs through its own commands.
const PluginRows kAllowedRows[] = {
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "shell_version",
      "supports_multiple_windows", "version"}},
    {"dialog", {"open", "save"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
      "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
      "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
      "set_text", "text"}},
    {"notification",
     {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active", "get_pending",
      "is_permission_granted", "list_channels", "notify", "permission_state", "register_action_types",
      "register_listener", "remove_active", "request_permission", "show"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"process", {"restart"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
      "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
      "set_visible"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
      "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
      "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
      "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point", "outer_position",
      "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"}},
};

// Beyond the capability: the page's title strip moves the window through the window plugin's drag
// command (the window is decorated by the desktop, but the page's strip should drag it too).
const PluginRows kDragRows[] = {
    {"window", {"start_dragging"}},
};

constexpr std::string_view kMainWindow = "main";

// A grant applies when its context matches the call's origin and one of its window or web-view
// patterns matches the caller's label.
bool grant_applies(const CommandGrant& grant, const CallSite& site) {
    if (grant.context != site.origin)
        return false;
    if (grant.context == CallOrigin::Remote && !LabelPattern(grant.remote_url_pattern).matches(site.page_url))
        return false;
    for (const auto& pattern : grant.windows)
        if (pattern.matches(site.window_label))
            return true;
    for (const auto& pattern : grant.webviews)
        if (!site.webview_label.empty() && pattern.matches(site.webview_label))
            return true;
    return false;
}

bool any_grant_applies(const std::vector<CommandGrant>& grants, const CallSite& site) {
    for (const auto& grant : grants)
        if (grant_applies(grant, site))
            return true;
    return false;
}

bool glob_match(std::string_view pattern, std::string_view text) {
    size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace

LabelPattern::LabelPattern(std::string_view pattern)
    : m_text(pattern), m_has_wildcard(pattern.find_first_of("*?") != std::string_view::npos) {}

bool LabelPattern::matches(std::string_view label) const {
    return m_has_wildcard ? glob_match(m_text, label) : m_text == label;
}

std::string not_allowed_text(std::string_view command) {
    return "command " + std::string(command) + " not allowed";
}

bool AccessAuthority::is_plugin_command(std::string_view command) {
    return command.substr(0, kPluginPrefix.size()) == kPluginPrefix;
}

AccessAuthority AccessAuthority::compiled() {
    AccessAuthority authority;
    auto grant_rows = [&](const PluginRows& rows) {
        for (auto command : rows.commands) {
            CommandGrant grant;
            grant.context = CallOrigin::Local;
            grant.windows.emplace_back(kMainWindow);
            std::string key = std::string(kPluginPrefix) + std::string(rows.plugin) + "|" + std::string(command);
            authority.m_allowed[std::move(key)].push_back(std::move(grant));
        }
    };
    for (const auto& rows : kAllowedRows)
        grant_rows(rows);
    for (const auto& rows : kDragRows)
        grant_rows(rows);
    return authority;
}

Result<void> AccessAuthority::check(std::string_view command, const CallSite& site) const {
    if (auto denied = m_denied.find(command); denied != m_denied.end() && any_grant_applies(denied->second, site))
        return fail(not_allowed_text(command));
    if (auto allowed = m_allowed.find(command); allowed != m_allowed.end() && any_grant_applies(allowed->second, site))
        return {};
    // The table does not govern the application's own commands: from the application's own page they
    // go to the router, which knows which exist. From anywhere else they are refused like plugin
    // commands without a row.
    if (!is_plugin_command(command) && site.origin == CallOrigin::Local)
        return {};
    return fail(not_allowed_text(command));
}

}  // namespace tavlo
