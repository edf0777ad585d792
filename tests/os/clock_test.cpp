// The pacer answers once per interval of its clock, whatever the wall clock does.
#include "os/clock.h"

#include <gtest/gtest.h>

#include <string>

#include "os/fake_clock.h"

namespace {

using namespace std::chrono_literals;

TEST(Pacer, AnswersOncePerIntervalOfItsClock) {
    FakeClock clock;
    os::Pacer pacer(clock, 30ms);
    EXPECT_FALSE(pacer.due()); // the first interval starts when the pacer is made
    clock.advance(29ms);
    EXPECT_FALSE(pacer.due());
    clock.advance(1ms);
    EXPECT_TRUE(pacer.due());
    EXPECT_FALSE(pacer.due());
    // A long pause gives one answer, not one per interval missed.
    clock.advance(1s);
    EXPECT_TRUE(pacer.due());
    EXPECT_FALSE(pacer.due());
}

TEST(Pacer, ReadingsTenMillisecondsApartAnswerEveryThirdAtThirtyMilliseconds) {
    FakeClock clock(10ms);
    os::Pacer pacer(clock, 30ms);
    std::string answers;
    for (int i = 0; i < 9; ++i)
        answers += pacer.due() ? 'y' : '.';
    EXPECT_EQ(answers, "..y..y..y");
}

} // namespace
