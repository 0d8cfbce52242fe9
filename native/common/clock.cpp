/*
 * Reads std::chrono::system_clock in whole seconds through one shared, stateless object built on
 * first use.
 */
#include "common/clock.h"

#include <chrono>

namespace tavlo {

namespace {
class SystemClock final : public Clock {
public:
    int64_t now_unix_seconds() const override {
        using namespace std::chrono;
        // The cast drops fractions: 12.9 seconds gives 12.
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    }
};
}  // namespace

Clock& system_clock() {
    static SystemClock clock;
    return clock;
}

}  // namespace tavlo
