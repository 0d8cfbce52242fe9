// The application exactly as it ships (same assembly, same embedded page), except that it prints
// "answered <CLOCK_MONOTONIC ns>" when it answers the page's first command call, for the start-up
// bench to compare with the bare WebKitGTK window.

#include <atomic>
#include <cstdio>
#include <ctime>

#include "platform/linux/app_run.h"

namespace {

long long monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

std::atomic<bool> g_answered{false};

}  // namespace

int main() {
    return tavlo::platform::run([](tavlo::CommandCall call, tavlo::CommandContext& context) {
        if (!g_answered.load()) {
            call.resolve = [resolve = std::move(call.resolve)](tavlo::Result<tavlo::Json> outcome) {
                resolve(std::move(outcome));
                if (!g_answered.exchange(true)) {
                    std::printf("answered %lld\n", monotonic_ns());
                    std::fflush(stdout);
                }
            };
        }
        return tavlo::route_command(std::move(call), context);
    });
}
