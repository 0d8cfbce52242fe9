#pragma once
// The application's assembly and start-up, called by the process entry.

#include <memory>

#include "platform/linux/call_dispatcher.h"
#include "platform/linux/shell.h"

namespace tavlo::platform {

// Assembles the shell, builds the application context on the start-up thread and runs the main loop
// until the application quits. Returns the process exit status. The start-up bench passes a router
// that notes when the first call is answered and a plugin of its own (last in order); the application
// uses route_command and nothing more.
int run(CommandRouter router = route_command, std::unique_ptr<ShellPlugin> bench_plugin = nullptr);

}  // namespace tavlo::platform
