// Parsing of the kernel's and the cgroup's free-memory figures.
#include "os/free_memory.h"

#include <gtest/gtest.h>

TEST(FreeMemory, MemAvailableIsReadInKibibytes) {
    EXPECT_EQ(os::memAvailableFrom("MemTotal: 100 kB\nMemAvailable:    2048 kB\n"), 2048 * 1024);
    EXPECT_EQ(os::memAvailableFrom("MemTotal: 100 kB\n"), std::nullopt);
}

TEST(FreeMemory, CgroupRoomIsLimitLessUsage) {
    EXPECT_EQ(os::cgroupRoomFrom("1000\n", "400\n"), 600);
    EXPECT_EQ(os::cgroupRoomFrom("1000\n", "1400\n"), 0);
    EXPECT_EQ(os::cgroupRoomFrom("max\n", "400\n"), std::nullopt);
}

TEST(FreeMemory, FigureIsPositiveOnThisMachine) { EXPECT_GT(os::freeMemory(), 0); }
