// Parsing of the kernel's and the cgroup's free-memory figures.
#include "os/free_memory.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FreeMemory, MemAvailableIsReadInKibibytes) {
    // MemAvailable is given in kB and scaled by 1024, so 2048 kB becomes 2097152 bytes; text
    // without a MemAvailable line yields no figure at all rather than zero.
    EXPECT_EQ(os::memAvailableFrom("MemTotal: 100 kB\nMemAvailable:    2048 kB\n"), 2048 * 1024);
    EXPECT_EQ(os::memAvailableFrom("MemTotal: 100 kB\n"), std::nullopt);
}

TEST(FreeMemory, CgroupRoomIsLimitLessUsage) {
    EXPECT_EQ(os::cgroupRoomFrom("1000\n", "400\n"), 600);
    // Usage above the limit gives 0 rather than a negative room: 1000 less 1400 would be -400. A
    // limit of "max" gives no figure.
    EXPECT_EQ(os::cgroupRoomFrom("1000\n", "1400\n"), 0);
    EXPECT_EQ(os::cgroupRoomFrom("max\n", "400\n"), std::nullopt);
}

TEST(FreeMemory, FigureIsPositiveOnThisMachine) { EXPECT_GT(os::freeMemory(), 0); }

TEST(FreeMemoryGauge, AFigureIsPublishedOnlyWhenItChanges) {
    os::FreeMemoryGauge gauge;
    std::vector<std::int64_t> heard;
    gauge.setListener([&](std::int64_t figure) { heard.push_back(figure); });
    EXPECT_EQ(gauge.figure(), 0);
    // A fixed figure stands in for the machine's. Refresh returns true and calls the listener only
    // when the figure differs from the last one, so the same 123456 twice is heard once.
    gauge.fix(123456);
    EXPECT_TRUE(gauge.refresh());
    EXPECT_FALSE(gauge.refresh());
    gauge.fix(7);
    EXPECT_TRUE(gauge.refresh());
    EXPECT_EQ(gauge.figure(), 7);
    EXPECT_EQ(heard, (std::vector<std::int64_t>{123456, 7}));
    // Clearing the fixed figure makes the next refresh read the machine's own, which should be
    // more than 7 bytes.
    gauge.fix(std::nullopt);
    gauge.refresh();
    EXPECT_GT(gauge.figure(), 7);
}
