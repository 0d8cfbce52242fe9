#pragma once
// The one hop from any thread to the GTK main loop. Every GTK and WebKit call made on behalf of a
// worker goes through post_to_main(); nothing else schedules work on the main context.

#include <functional>
#include <future>
#include <type_traits>

namespace tavlo::platform {

// Queues `work` to run on the main loop, soon. Callable from any thread, including the main one.
void post_to_main(std::function<void()> work);

// True on the thread that runs the GTK main loop.
bool on_main_thread();

// Runs `work` on the main loop and blocks the calling worker until it has returned its value.
// Must not be called on the main thread (it would wait on itself).
template <typename F>
auto call_on_main_and_wait(F work) -> std::invoke_result_t<F> {
    using Value = std::invoke_result_t<F>;
    auto promise = std::make_shared<std::promise<Value>>();
    auto future = promise->get_future();
    post_to_main([promise, work = std::move(work)]() mutable {
        if constexpr (std::is_void_v<Value>) {
            work();
            promise->set_value();
        } else {
            promise->set_value(work());
        }
    });
    return future.get();
}

}  // namespace tavlo::platform
