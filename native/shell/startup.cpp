/*
 * Runs one job on a freshly created pthread and blocks until it ends, and turns start-up failures
 * into a line on standard error and a process exit. build_context_or_exit sends the builder
 * through run_on_startup_thread and keeps its outcome in a local optional. That optional is
 * written on the new thread and read by the caller only after the join, which is the sole
 * synchronization between the two.
 */
#include "shell/startup.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace tavlo {

namespace {

struct StartupJob {
    std::string name;
    std::function<void()> work;
};

extern "C" void* run_startup_job(void* raw) {
    // Borrowed, not owned: the object sits on the stack of run_on_startup_thread, which stays in
    // pthread_join until this function returns.
    auto* job = static_cast<StartupJob*>(raw);
    // Linux limits thread names to 15 bytes; a longer one is simply not applied.
    pthread_setname_np(pthread_self(), job->name.substr(0, 15).c_str());
    job->work();
    return nullptr;
}

// One line: a message with line breaks would read as several diagnostics.
std::string single_line(std::string_view text) {
    std::string line(text);
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    return line;
}

}  // namespace

void fatal(std::string_view message) {
    std::fprintf(stderr, "%s\n", single_line(message).c_str());
    std::fflush(stderr);
    // _Exit runs no atexit handlers or static destructors and need not flush streams, so the flush
    // has to come first.
    std::_Exit(EXIT_FAILURE);
}

void run_on_startup_thread(std::string_view name, std::function<void()> job) {
    // std::thread cannot choose its stack size, hence pthreads.
    StartupJob startup{std::string(name), std::move(job)};
    pthread_attr_t attributes;
    int error = pthread_attr_init(&attributes);
    if (error == 0)
        error = pthread_attr_setstacksize(&attributes, kStartupStackBytes);
    pthread_t thread;
    if (error == 0)
        error = pthread_create(&thread, &attributes, run_startup_job, &startup);
    pthread_attr_destroy(&attributes);
    if (error != 0)
        fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
    pthread_join(thread, nullptr);
}

AppContext build_context_or_exit(std::function<Result<AppContext>()> builder) {
    std::optional<Result<AppContext>> built;
    run_on_startup_thread("app-context", [&] {
        try {
            // An exception leaving the thread's start function would end the process before the
            // closing line and status 101, so both handlers turn it into a failed Result. One of
            // the three emplace calls thus fills the optional before it is dereferenced.
            built.emplace(builder());
        } catch (const std::exception& e) {
            built.emplace(fail(std::string("building the application context threw: ") + e.what()));
        } catch (...) {
            built.emplace(fail("building the application context threw"));
        }
        if (!built->ok())
            std::fprintf(stderr, "%s\n", single_line(built->error()).c_str());
    });
    if (!built->ok()) {
        std::fputs("the generated application context failed during its creation\n", stderr);
        std::fflush(stderr);
        std::exit(101);
    }
    return built->release_value();
}

}  // namespace tavlo
