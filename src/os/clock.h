// Time as the program reads it: through an interface, so that what is paced by time can be tested with a
// clock the test sets.
#pragma once

#include <chrono>

namespace os {

class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
};

// The system's monotonic clock.
const Clock& steadyClock();

// Answers true at most once per interval of a clock: for work that may run often but need not, such as
// painting progress. The first interval starts when the pacer is made.
class Pacer {
public:
    Pacer(const Clock& clock, Clock::Duration interval) : clock(clock), interval(interval), last(clock.now()) {}

    // True when an interval has passed since the pacer was made or last answered true. Reads the clock once.
    bool due() {
        const Clock::TimePoint now = clock.now();
        if (now - last < interval) return false;
        last = now;
        return true;
    }

private:
    const Clock& clock;
    Clock::Duration interval;
    Clock::TimePoint last;
};

} // namespace os
