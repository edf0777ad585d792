// The system's monotonic clock.
#include "os/clock.h"

namespace os {
namespace {

class SteadyClock : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

} // namespace

const Clock& steadyClock() {
    static const SteadyClock clock;
    return clock;
}

} // namespace os
