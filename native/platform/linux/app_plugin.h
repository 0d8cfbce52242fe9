#pragma once
// The app plugin's page command "version": the version this executable reports (the one the updater
// compares releases against), shown to the user in the settings.

#include "platform/linux/shell.h"

namespace tavlo::platform {

class AppPlugin final : public ShellPlugin {
public:
    std::string_view name() const override { return "app"; }
    void register_commands(PluginCommands& commands) override;
    void on_window_created(Shell& shell) override { m_shell = &shell; }

private:
    Shell* m_shell = nullptr;
};

}  // namespace tavlo::platform
