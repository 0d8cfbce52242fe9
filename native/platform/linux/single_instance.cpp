#include "platform/linux/single_instance.h"

namespace tavlo::platform {

SingleInstancePlugin::SingleInstancePlugin()
    : m_callback([](Shell& shell) { shell.app_handle().focus_main_window(); }) {}

SingleInstancePlugin::SingleInstancePlugin(Callback callback) : m_callback(std::move(callback)) {}

void SingleInstancePlugin::on_activate(Shell& shell) { m_callback(shell); }

// A launch with URIs (a sign-in redirect) is a later launch all the same: bring the window forward.
// At first launch the window has only just been opened, and presenting it again changes nothing.
void SingleInstancePlugin::on_open(Shell& shell, std::span<const std::string>) { m_callback(shell); }

}  // namespace tavlo::platform
