#pragma once
// Merges overlapping runs of one piece of work: the first caller runs it, callers that arrive while it
// runs wait for it and share its result. The token refresh uses it so that a rotating refresh token is
// spent exactly once.

#include <future>
#include <mutex>
#include <optional>
#include <utility>

namespace tavlo {

template <typename T>
class SingleFlight {
public:
    template <typename Work>
    T run(Work&& work) {
        std::unique_lock lock(m_mutex);
        if (m_in_flight) {
            auto joined = *m_in_flight;
            lock.unlock();
            return joined.get();
        }
        std::promise<T> promise;
        m_in_flight = promise.get_future().share();
        lock.unlock();

        std::optional<T> result;
        try {
            result.emplace(work());
        } catch (...) {
            finish();
            promise.set_exception(std::current_exception());
            throw;
        }
        finish();
        promise.set_value(*result);
        return std::move(*result);
    }

private:
    void finish() {
        std::lock_guard lock(m_mutex);
        m_in_flight.reset();
    }

    std::mutex m_mutex;
    std::optional<std::shared_future<T>> m_in_flight;
};

}  // namespace tavlo
