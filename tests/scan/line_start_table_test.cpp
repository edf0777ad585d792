// The line-start table: insertion at line positions, as the scan delivers newlines.
#include "scan/line_start_table.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(LineStarts, InsertsAtAPositionLikeAPlainArray) {
    // Deliveries of newlines as the scanner makes them (each line two or three times), plus far jumps.
    LineStartTable table;
    std::vector<std::uint32_t> model;
    std::mt19937 random(3);
    std::uint32_t line = 0;
    for (int i = 0; i < 20000; ++i) {
        std::uint32_t at =
            random() % 50 == 0 ? static_cast<std::uint32_t>(random() % (model.size() + 1)) : line;
        table.atInsert(at, static_cast<std::uint32_t>(i));
        model.insert(model.begin() + at, static_cast<std::uint32_t>(i));
        if (random() % 3 == 0) ++line;
    }
    EXPECT_EQ(table.toVector(), model);
    ASSERT_EQ(table.getCount(), model.size());
    for (std::uint32_t i = 0; i < model.size(); i += 101)
        EXPECT_EQ(table.at(i), model[i]);
}

TEST(LineStarts, AThreeLineFileHoldsItsOffsetsFirstAndTheSurplusAfter) {
    LineStartTable table;
    for (std::uint32_t l = 0; l < 3; ++l) {
        table.atInsert(l, 3 * (l + 1));
        table.atInsert(l, 3 * (l + 1));
    }
    EXPECT_EQ(table.toVector(), (std::vector<std::uint32_t>{3, 6, 9, 9, 6, 3}));
    table.atInsert(100, 1); // past the end: appended
    EXPECT_EQ(table.at(6), 1u);
}

} // namespace
