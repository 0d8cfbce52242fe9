#pragma once
// The process plugin's page command "restart" (after an update has been installed). The main loop is
// quit, the application's name on the session bus is released, and the executable (from an install,
// the version its `current` link names, which an update may have switched) is started again in place
// of this process, without arguments. Releasing the name first means the new start becomes the single
// instance instead of handing itself to the old one.

#include <string>

#include "platform/linux/shell.h"

namespace tavlo::platform {

class ProcessPlugin final : public ShellPlugin {
public:
    std::string_view name() const override { return "process"; }
    void register_commands(PluginCommands& commands) override;
    void on_window_created(Shell& shell) override;

private:
    static void on_shutdown(GApplication* application, gpointer self);

    Shell* m_shell = nullptr;
    std::string m_restart_path;  // set once a restart was asked for
};

}  // namespace tavlo::platform
