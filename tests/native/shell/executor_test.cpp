#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <stdexcept>

#include "contract/executor.h"

namespace tavlo {
namespace {

// Every task blocks until all of them are running: only a pool that grows on demand gets there.
TEST(SharedExecutor, RunsBlockingTasksSideBySide) {
    constexpr int kTasks = 24;
    std::latch all_running(kTasks);
    std::latch done(kTasks);
    for (int i = 0; i < kTasks; ++i) {
        shared_executor().spawn([&] {
            all_running.arrive_and_wait();
            done.count_down();
        });
    }
    done.wait();
}

TEST(SharedExecutor, ReusesWorkersAndSurvivesThrowingTasks) {
    // A throwing task must not take its worker, or the process, down; the next tasks still run.
    for (int round = 0; round < 50; ++round) {
        shared_executor().spawn([] { throw std::runtime_error("task failure"); });
        std::promise<int> ran;
        shared_executor().spawn([&] { ran.set_value(round); });
        EXPECT_EQ(ran.get_future().get(), round);
    }
    EXPECT_EQ(&shared_executor(), &shared_executor());
}

}  // namespace
}  // namespace tavlo
