#include "platform/linux/process_restart.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "platform/linux/launch_arguments.h"
#include "platform/linux/updater_install.h"

namespace tavlo::platform {

namespace {

// The bus daemon has dropped the name once this returns, so the new start cannot find the old one.
void release_bus_name(GApplication* application) {
    GDBusConnection* bus = g_application_get_dbus_connection(application);
    const gchar* id = g_application_get_application_id(application);
    if (!bus || !id)
        return;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", id),
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply)
        g_variant_unref(reply);
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

}  // namespace

void ProcessPlugin::register_commands(PluginCommands& commands) {
    commands.add("process", "restart", [this](Json, Resolver resolve) {
        if (!m_shell) {
            resolve(fail("the application cannot restart before its window exists"));
            return;
        }
        // From an install, the version the `current` link names (an update may just have switched it).
        std::string path = restart_executable_for(executable_path());
        if (path.empty() || access(path.c_str(), X_OK) != 0) {
            resolve(fail("cannot restart: the application's executable " + path + " cannot be started"));
            return;
        }
        m_restart_path = std::move(path);
        resolve(Json());
        // The answer goes out before the loop ends; the new process starts from "shutdown".
        g_application_quit(G_APPLICATION(m_shell->application()));
    });
}

void ProcessPlugin::on_window_created(Shell& shell) {
    m_shell = &shell;
    g_signal_connect_after(shell.application(), "shutdown", G_CALLBACK(on_shutdown), this);
}

void ProcessPlugin::on_shutdown(GApplication* application, gpointer data) {
    auto* self = static_cast<ProcessPlugin*>(data);
    if (self->m_restart_path.empty())
        return;
    release_bus_name(application);
    std::cout.flush();
    std::fflush(nullptr);
    // Sockets and pipes of GLib, GTK and WebKit are close-on-exec; WebKit's helper processes end when
    // their connection to this process closes. The arguments of the first start (a deep link long
    // handled) are not repeated.
    std::string program = self->m_restart_path;
    char* argv[] = {program.data(), nullptr};
    execv(program.c_str(), argv);
    // Only reached when the start failed: the application then ends, as a quit would.
}

}  // namespace tavlo::platform
