#pragma once
// The notification plugin. The page uses the standard web Notification API; WebKit hands its
// permission requests and its notifications to this plugin, which asks the user once, remembers the
// answer across launches, and shows notifications through the desktop's notification service
// (GNotification: org.gtk.Notifications, the portal or org.freedesktop.Notifications, whichever the
// desktop has). A decision once made is never asked for again: a denied permission stays denied until
// the remembered answer is removed.

#include <functional>
#include <string>
#include <vector>

#include "platform/linux/shell.h"

namespace tavlo::platform {

enum class NotificationPermission { Undecided, Granted, Denied };

// The remembered decision: one small JSON file ({"notifications": "granted" | "denied"}).
class NotificationPermissionStore {
public:
    explicit NotificationPermissionStore(std::string path) : m_path(std::move(path)) {}
    // Undecided when there is no file or it cannot be read as a decision.
    NotificationPermission load() const;
    Result<void> save(NotificationPermission decision) const;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Where the decision of the application `identifier` is kept (under the user's data folder).
std::string notification_permission_path(const std::string& identifier);

// Asks the user once whether the application may show notifications; calls `answer` exactly once
// (Undecided when the question was dismissed without an answer).
using PermissionAsker = std::function<void(Shell&, std::function<void(NotificationPermission)> answer)>;

// A modal question on the window "main".
void ask_with_dialog(Shell& shell, std::function<void(NotificationPermission)> answer);

class NotificationPlugin final : public ShellPlugin {
public:
    explicit NotificationPlugin(PermissionAsker asker = ask_with_dialog) : m_asker(std::move(asker)) {}

    std::string_view name() const override { return "notification"; }
    void register_commands(PluginCommands& commands) override;
    void on_window_created(Shell& shell) override;

private:
    static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer self);
    static gboolean on_show_notification(WebKitWebView*, WebKitNotification* notification, gpointer self);
    static void on_initialize_permissions(WebKitWebContext* context, gpointer self);
    void decide(NotificationPermission decision);
    void initialize_web_permissions(WebKitWebContext* context) const;

    PermissionAsker m_asker;
    Shell* m_shell = nullptr;
    std::unique_ptr<NotificationPermissionStore> m_store;
    NotificationPermission m_decision = NotificationPermission::Undecided;
    // Requests that wait for the one question on screen.
    std::vector<WebKitPermissionRequest*> m_waiting;
    unsigned m_shown = 0;
};

}  // namespace tavlo::platform
