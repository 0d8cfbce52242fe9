#pragma once
// The application's assembly and start-up, called by the process entry.

#include "platform/linux/call_dispatcher.h"

namespace tavlo::platform {

// Assembles the shell, builds the application context on the start-up thread and runs the main loop
// until the application quits. Returns the process exit status. The start-up bench passes a router
// that notes when the first call is answered; the application uses route_command.
int run(CommandRouter router = route_command);

}  // namespace tavlo::platform
