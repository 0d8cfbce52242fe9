/*
 * Checks the startup helpers: the thread that builds the application context, the handing back of
 * a built context, and the two ways startup ends the process. The fatal cases run as death tests,
 * because the exit code and the text on stderr are the result.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <sys/resource.h>

#include "shell/startup.h"

namespace tavlo {
namespace {

TEST(Startup, ContextThreadHasAnEightMebibyteStackAndItsName) {
    size_t stack_size = 0;
    char name[16] = {};
    run_on_startup_thread("app-context", [&] {
        pthread_attr_t attributes;
        // A failed assertion here leaves only the lambda; `stack_size` then stays 0 and the check
        // after the call fails too.
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
        pthread_attr_getstacksize(&attributes, &stack_size);
        pthread_attr_destroy(&attributes);
        pthread_getname_np(pthread_self(), name, sizeof name);
    });
    EXPECT_GE(stack_size, kStartupStackBytes);
    EXPECT_STREQ(name, "app-context");
}

TEST(Startup, BuiltContextIsHandedBack) {
    auto context = build_context_or_exit([] { return build_app_context(AssetTableData{}); });
    EXPECT_EQ(context.config.main_window().label, "main");
}

TEST(StartupDeathTest, FailingContextBuildExitsWith101) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The newline inside the error comes out as a space, so the reason stays on one line.
    EXPECT_EXIT(build_context_or_exit([]() -> Result<AppContext> { return fail("icon missing\nsecond line"); }),
                ::testing::ExitedWithCode(101),
                ::testing::StrEq("icon missing second line\n"
                                 "the generated application context failed during its creation\n"));
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
void start_thread_without_address_space() {
    // No room left for an 8 MiB stack.
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    // Lowers only the soft limit, and only in the death test's child process. Existing mappings
    // stay, but a new thread stack can no longer be mapped.
    limit.rlim_cur = 1;
    setrlimit(RLIMIT_AS, &limit);
    run_on_startup_thread("app-context", [] {});
}

TEST(StartupDeathTest, ThreadThatCannotBeCreatedIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(start_thread_without_address_space(), ::testing::ExitedWithCode(EXIT_FAILURE),
                "^unable to create thread with 8MiB stack: .+\n$");
}
#endif

}  // namespace
}  // namespace tavlo
