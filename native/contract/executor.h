#pragma once
// The process's asynchronous executor: every asynchronous command call runs as its own task. Tasks are
// allowed to block (network waits, file I/O, a save panel), so the pool grows on demand: a task never
// waits behind another, and a stream that lasts minutes never delays a short call. Idle workers are
// reused and retire after a while.

#include <functional>

namespace tavlo {

class Executor {
public:
    virtual ~Executor() = default;
    virtual void spawn(std::function<void()> task) = 0;
};

// The process-wide executor, created on first use and kept for the life of the process.
Executor& shared_executor();

}  // namespace tavlo
