#pragma once
// The GUI probes leave with _exit (the shell outlives main on purpose), which skips LeakSanitizer's
// check at exit. Under AddressSanitizer they run it here instead, so the UI process is leak-checked
// like every other test.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tavlo::testing {

inline void check_leaks_before_exit() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();  // reports and ends the process with a failure status on a leak
#endif
}

}  // namespace tavlo::testing
