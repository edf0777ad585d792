// A clock a test sets: it moves only by a fixed step at every reading, and by what the test adds.
#pragma once

#include "os/clock.h"

class FakeClock : public os::Clock {
public:
    explicit FakeClock(Duration step = Duration::zero()) : step(step) {}
    TimePoint now() const override {
        time += step;
        return time;
    }
    void advance(Duration by) { time += by; }

    Duration step;

private:
    mutable TimePoint time{};
};
