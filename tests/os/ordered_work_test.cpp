// Items made on several threads are used in their order, each once, with a bounded number made ahead.
#include "os/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace {

// The cases cover no items at all, a single thread, a depth of 1 and more threads than the depth.
TEST(OrderedWork, EveryItemIsUsedOnceInOrderAndNeverMoreThanDepthAhead) {
    struct Case {
        std::size_t count;
        unsigned threads;
        std::size_t depth;
    };
    for (const Case& c : {Case{0, 2, 4}, Case{1, 1, 1}, Case{500, 1, 3}, Case{500, 2, 1}, Case{500, 4, 3},
                          Case{2000, 3, 16}}) {
        SCOPED_TRACE(::testing::Message()
                     << c.count << " items, " << c.threads << " threads, depth " << c.depth);
        std::atomic<std::size_t> used{0};
        std::atomic<bool> tooFarAhead{false};
        std::vector<std::size_t> order;
        forEachMadeInOrder<std::vector<std::size_t>>(
            c.count, c.threads, c.depth,
            [&](std::size_t i, std::vector<std::size_t>& slot) {
                // Making item i is too far ahead once i reaches used + depth. With depth 3 and 2
                // items used, items 2, 3 and 4 may be made, but 5 is flagged.
                if (i >= used + c.depth) tooFarAhead = true;
                // The size and value depend on i, so a use that got another item's slot, or a slot
                // that was not refilled, fails the check in the use callback.
                slot.assign(i % 7 + 1, i * i); // work of uneven size
            },
            [&](std::size_t i, std::vector<std::size_t>& slot) {
                EXPECT_EQ(slot, std::vector<std::size_t>(i % 7 + 1, i * i));
                // order is a plain vector with no lock, so the test relies on uses running one at
                // a time.
                order.push_back(i);
                ++used;
            });
        ASSERT_EQ(order.size(), c.count);
        for (std::size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(order[i], i);
        EXPECT_FALSE(tooFarAhead);
    }
}

TEST(OrderedWork, AnExceptionFromUseStopsTheHelpersAndIsPassedOn) {
    std::atomic<std::size_t> made{0};
    // With 3 threads and depth 2, the use of the sixth item throws, and the exception must reach
    // the caller.
    EXPECT_THROW(forEachMadeInOrder<int>(
                     1000, 3, 2, [&](std::size_t, int&) { ++made; },
                     [&](std::size_t i, int&) {
                         if (i == 5) throw std::runtime_error("stop");
                     }),
                 std::runtime_error);
    EXPECT_LE(made, 5u + 2u + 3u); // the items used, the ring's depth and one in hand per thread
}

} // namespace
