// The application exactly as it ships (same assembly, same embedded page), except that it prints
// "answered <CLOCK_MONOTONIC ns>" when it answers the page's first command call, and "frame <ns>" when
// the page reports that its signed-in frame has been drawn, for the benches to compare with the bare
// WebKitGTK window, which reports its first answered call the same way.
//
// The page reports through the bridge like any call: a script added to the page's own world waits for
// the rail of the signed-in frame, lets two animation frames pass (the first is then on screen) and
// calls "bench_signed_in_frame", which this probe answers itself.
//
// `app_startup_probe --store-sign-in` stores a sign-in valid for a year in the session's Secret
// Service and exits: the next start is that of a user who signed in earlier.

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "auth/token_json.h"
#include "platform/linux/app_run.h"
#include "platform/linux/bridge_scripts.h"
#include "platform/linux/secret_credential_store.h"
#include "platform/linux/shell.h"

namespace {

long long monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

void report(const char* what) {
    std::printf("%s %lld\n", what, monotonic_ns());
    std::fflush(stdout);
}

constexpr const char* kFrameCommand = "bench_signed_in_frame";

constexpr const char* kFrameWatch = R"JS((() => {
  const drawn = () => requestAnimationFrame(() => requestAnimationFrame(() =>
    window.__TAVLO_BRIDGE__.invoke('bench_signed_in_frame', {})));
  const rail = () => document.querySelector('nav[aria-label="Primary"]');
  const observer = new MutationObserver(() => {
    if (rail()) { observer.disconnect(); drawn(); }
  });
  observer.observe(document, { subtree: true, childList: true });
})();)JS";

class FrameWatch final : public tavlo::platform::ShellPlugin {
public:
    std::string_view name() const override { return "bench-frame-watch"; }
    void on_window_created(tavlo::platform::Shell& shell) override {
        tavlo::platform::add_top_frame_script(webkit_web_view_get_user_content_manager(shell.main_window()->view()),
                                              kFrameWatch, nullptr);
    }
};

int store_sign_in() {
    tavlo::StoredTokens tokens{.access_token = "bench-access-token",
                               .refresh_token = "bench-refresh-token",
                               .expires_at = static_cast<uint64_t>(std::time(nullptr)) + 365 * 24 * 3600};
    auto stored = tavlo::SecretCredentialStore().write(tavlo::write_token_json(tokens));
    if (!stored.ok()) {
        std::fprintf(stderr, "storing the sign-in failed: %s\n", stored.error().c_str());
        return 1;
    }
    return 0;
}

std::atomic<bool> g_answered{false};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--store-sign-in") == 0)
        return store_sign_in();
    auto router = [](tavlo::CommandCall call, tavlo::CommandContext& context) {
        if (call.name == kFrameCommand) {
            report("frame");
            call.resolve(tavlo::Json());
            return true;
        }
        if (!g_answered.load()) {
            call.resolve = [resolve = std::move(call.resolve)](tavlo::Result<tavlo::Json> outcome) {
                resolve(std::move(outcome));
                if (!g_answered.exchange(true))
                    report("answered");
            };
        }
        return tavlo::route_command(std::move(call), context);
    };
    return tavlo::platform::run(router, std::make_unique<FrameWatch>());
}
