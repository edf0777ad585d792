// The line-start table: insertion at line positions, as the scan delivers newlines.
#include "scan/line_start_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Each of 20000 rounds inserts the round number at the current line, or, on about one draw in 50,
// at a random position from 0 to the model's size. The same insert goes into a plain vector. The
// line moves on after about a third of rounds, so each line position takes repeated inserts, as
// the scanner delivers them. The line grows at most once per insert, so it never passes the
// model's size and both inserts stay in range.
TEST(LineStarts, InsertsAtAPositionLikeAPlainArray) {
    // Deliveries of newlines as the scanner makes them (each line two or three times), plus far jumps.
    LineStartTable table;
    std::vector<std::uint32_t> model;
    // The fixed seed makes every run draw the same sequence.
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
    // After the whole-content check, every 101st position is read through at().
    for (std::uint32_t i = 0; i < model.size(); i += 101)
        EXPECT_EQ(table.at(i), model[i]);
}

// Two inserts at each line index leave the offsets ascending first and the repeats mirrored after.
// l=0 gives [3,3]; l=1 inserts 6 twice at index 1, giving [3,6,6,3]; l=2 gives [3,6,9,9,6,3].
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

TEST(LineStarts, ValuesStoredElsewhereAreTakenInAtTheFirstReadOrChange) {
    // fill records each place it is asked for and assigns place%10 copies of place: three 13s for
    // 13, two 22s for 22.
    struct Store : StoredLineStarts {
        std::vector<std::uint64_t> filled;
        void fill(std::uint64_t place, LineStartTable& table) override {
            filled.push_back(place);
            std::vector<std::uint32_t> values(static_cast<std::size_t>(place % 10), static_cast<std::uint32_t>(place));
            table.assign(values);
        }
    } store;
    struct Case {
        const char* what;
        void (*use)(LineStartTable&);
        std::vector<std::uint32_t> after;
    };
    const Case cases[] = {
        {"read", [](LineStartTable& t) { t.at(0); }, {13, 13, 13}},
        {"insert", [](LineStartTable& t) { t.atInsert(1, 7); }, {13, 7, 13, 13}},
        {"reserve", [](LineStartTable& t) { t.reserveMore(5); }, {13, 13, 13}},
        {"assign", [](LineStartTable& t) { t.assign(std::vector<std::uint32_t>{4}); }, {4}},
    };
    for (const Case& c : cases) {
        store.filled.clear();
        LineStartTable table;
        // defer reports its count at once but calls fill only on the first read or change. An
        // assign replaces the values without filling first.
        table.defer(store, 13, 3);
        EXPECT_EQ(table.getCount(), 3u) << c.what;
        EXPECT_TRUE(store.filled.empty()) << c.what;
        c.use(table);
        EXPECT_EQ(table.toVector(), c.after) << c.what;
        EXPECT_EQ(store.filled, c.what == std::string("assign") ? std::vector<std::uint64_t>{}
                                                                : std::vector<std::uint64_t>{13})
            << c.what;
    }
    // A swap carries the deferral with the values.
    store.filled.clear();
    LineStartTable deferred, other;
    deferred.defer(store, 22, 2);
    // After the swap, the emptied table reports no values and the receiver fills from the same
    // store and place.
    other.swap(deferred);
    EXPECT_EQ(deferred.getCount(), 0u);
    EXPECT_EQ(other.toVector(), (std::vector<std::uint32_t>{22, 22}));
    EXPECT_EQ(store.filled, std::vector<std::uint64_t>{22});
}

} // namespace
