#pragma once
// Start-up: the application context is built on a thread of its own with an 8 MiB stack (independent
// of the main thread's stack size), which the main thread joins at once.

#include <functional>
#include <string_view>

#include "common/result.h"
#include "manifest/app_context.h"

namespace tavlo {

inline constexpr size_t kStartupStackBytes = 8 * 1024 * 1024;

// Runs `job` on a new thread with an 8 MiB stack named `name` (at most 15 characters) and waits for
// it. If the thread cannot be created the process ends (fatal).
void run_on_startup_thread(std::string_view name, std::function<void()> job);

// Runs `builder` on the start-up thread. On failure, writes the builder's message, then one line
// saying that the generated application context failed during its creation, to standard error and
// exits with status 101.
AppContext build_context_or_exit(std::function<Result<AppContext>()> builder);

// Ends the process after one line on standard error (a start-up failure of the shell).
[[noreturn]] void fatal(std::string_view message);

}  // namespace tavlo
