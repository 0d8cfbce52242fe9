#include "contract/executor.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace tavlo {

namespace {

// A worker that has had nothing to do for this long leaves; a later burst starts new ones.
constexpr auto kIdleRetirement = std::chrono::seconds(30);

// Grows on demand: a task goes to an idle worker when there is one, otherwise to a new thread, so a
// task that blocks for minutes never holds up another.
class GrowingPool final : public Executor {
public:
    void spawn(std::function<void()> task) override {
        std::unique_lock lock(m_mutex);
        m_queue.push_back(std::move(task));
        if (m_queue.size() <= m_idle) {
            m_wake.notify_one();
            return;
        }
        try {
            std::thread([this] { work(); }).detach();
            ++m_workers;
        } catch (const std::system_error&) {
            // No thread to be had: a worker that is already running will take the task when it
            // finishes its own. With none at all, run it here rather than drop it.
            if (m_workers == 0) {
                auto orphan = std::move(m_queue.back());
                m_queue.pop_back();
                lock.unlock();
                run(orphan);
            }
        }
    }

private:
    static void run(std::function<void()>& task) {
        try {
            task();
        } catch (...) {
            // A task's failure is its own; it must not take the worker (or the process) with it.
        }
    }

    void work() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            bool has_work = m_wake.wait_for(lock, kIdleRetirement, [this] { return !m_queue.empty(); });
            --m_idle;
            if (!has_work) {
                --m_workers;
                return;
            }
            auto task = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            run(task);
            task = nullptr;  // release captures before taking the lock again
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    size_t m_idle = 0;
    size_t m_workers = 0;
};

}  // namespace

Executor& shared_executor() {
    // Never destroyed: detached workers may still be running when the process exits.
    static auto* pool = new GrowingPool();
    return *pool;
}

}  // namespace tavlo
