#pragma once
// The application's assembly and start-up, called by the process entry.

namespace tavlo::platform {

// Assembles the shell, builds the application context on the start-up thread and runs the main loop
// until the application quits. Returns the process exit status.
int run();

}  // namespace tavlo::platform
