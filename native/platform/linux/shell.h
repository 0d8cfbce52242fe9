#pragma once
// The GTK application shell. A ShellBuilder is filled in a fixed order (plugins, the managed
// authentication state, the setup hook, the command router) and then run with the application
// context: it creates the GtkApplication under the configured identifier, opens the window "main"
// with the page, calls the setup hook once, and runs the main loop until the application quits.
//
// Plugins (single instance, opener, dialog, deep link, process, notification) each drop in as one
// ShellPlugin registration; they reach the running shell through the hooks below.

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "auth/auth_state.h"
#include "manifest/app_context.h"
#include "platform/linux/asset_scheme.h"
#include "platform/linux/automation.h"
#include "platform/linux/call_dispatcher.h"
#include "platform/linux/gtk_app_handle.h"
#include "platform/linux/main_window.h"
#include "platform/linux/navigation_policy.h"
#include "platform/linux/platform_services.h"
#include "platform/linux/plugin_commands.h"

namespace tavlo::platform {

class Shell;

class ShellPlugin {
public:
    virtual ~ShellPlugin() = default;
    virtual std::string_view name() const = 0;
    // At assembly: the plugin's page commands ("plugin:<name>|<command>").
    virtual void register_commands(PluginCommands&) {}
    // Once, after the main window exists (before its page starts loading) and before the setup hook.
    virtual void on_window_created(Shell&) {}
    // A later launch of the application reached this (first) instance.
    virtual void on_activate(Shell&) {}
    // URIs the desktop handed to the application, at first launch or from a later launch.
    virtual void on_open(Shell&, std::span<const std::string> /*uris*/) {}
};

using SetupHook = std::function<Result<void>(Shell&)>;

enum class InstanceMode {
    Unique,       // one instance per session bus: later launches are handed to the first
    Independent,  // test runs, which must never hand themselves to a running copy
};

class ShellBuilder {
public:
    ShellBuilder();
    ShellBuilder& plugin(std::unique_ptr<ShellPlugin> plugin);
    ShellBuilder& manage(std::unique_ptr<AuthState> auth);
    ShellBuilder& setup(SetupHook hook);
    ShellBuilder& invoke_handler(CommandRouter router);
    ShellBuilder& instance_mode(InstanceMode mode);
    ShellBuilder& url_opener(UrlOpener opener);

    // Builds the shell from the context and runs its main loop; returns the process exit status when
    // the loop ends. Any failure to build the application is fatal.
    int run(AppContext context);

private:
    friend class Shell;
    std::vector<std::unique_ptr<ShellPlugin>> m_plugins;
    std::unique_ptr<AuthState> m_auth;
    SetupHook m_setup;
    CommandRouter m_router;
    InstanceMode m_instance_mode = InstanceMode::Unique;
    UrlOpener m_url_opener;
};

// The running shell. It lives until the process ends: executor tasks may still hold its command
// context while the process winds down.
class Shell {
public:
    Shell(ShellBuilder builder, AppContext context);
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    int run();

    const AppContext& context() const { return m_context; }
    GtkApplication* application() const { return m_application; }
    GtkAppHandle& app_handle() { return m_app; }
    CommandContext& command_context() { return m_command_context; }
    // The window labelled "main", once created.
    MainWindow* main_window() { return m_main_window.get(); }
    // Registers a plugin after start (the setup hook adds the updater): its commands become callable
    // at once. Main thread only.
    void add_plugin(std::unique_ptr<ShellPlugin> plugin);
    // The registered plugin of type P (the setup hook subscribes to the deep-link plugin), or nullptr.
    template <typename P>
    P* plugin() {
        for (auto& candidate : m_plugins)
            if (auto* found = dynamic_cast<P*>(candidate.get()))
                return found;
        return nullptr;
    }

private:
    static void on_startup(GApplication*, gpointer self);
    static void on_activate(GApplication*, gpointer self);
    static void on_open(GApplication*, GFile** files, gint count, const gchar* hint, gpointer self);
    void open_main_window();
    AutomationTarget automation_target();

    std::vector<std::unique_ptr<ShellPlugin>> m_plugins;
    std::unique_ptr<AuthState> m_auth;
    SetupHook m_setup;
    AppContext m_context;
    PlatformServices m_services;
    GtkAppHandle m_app;
    CommandContext m_command_context;
    PluginCommands m_plugin_commands;
    CallDispatcher m_dispatcher;
    AssetScheme m_scheme;
    NavigationPolicy m_navigation;
    InstanceMode m_instance_mode;
    GtkApplication* m_application = nullptr;
    WebKitWebContext* m_web_context = nullptr;
    std::unique_ptr<MainWindow> m_main_window;
};

// The address the window "main" starts at ("tavlo-app://localhost/index.html").
std::string start_page_url(const WindowConfig& window);

}  // namespace tavlo::platform
