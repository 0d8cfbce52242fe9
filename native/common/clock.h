#pragma once
// Wall clock behind an interface so token-expiry logic can be tested at exact boundaries.

#include <cstdint>

namespace tavlo {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t now_unix_seconds() const = 0;
};

// The real clock (std::chrono::system_clock).
Clock& system_clock();

}  // namespace tavlo
