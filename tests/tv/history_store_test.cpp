// Tests of the program-wide input-line histories.
#include "tv/history_store.h"

#include <gtest/gtest.h>

namespace {

class HistoryStoreTest : public ::testing::Test {
protected:
    // The histories are program-wide state, so each test starts and ends with them cleared.
    void SetUp() override { clearHistory(); }
    void TearDown() override { clearHistory(); }
};

TEST_F(HistoryStoreTest, NewestFirstWithoutDuplicatesAndListsKeptApart) {
    // Adding "a.brv" a second time moves it to the front instead of duplicating it, and the empty
    // string is not stored, so list 100 holds two entries.
    historyAdd(100, "a.brv");
    historyAdd(100, "b.brv");
    historyAdd(100, "a.brv");
    historyAdd(1005, "/tmp");
    historyAdd(100, "");
    ASSERT_EQ(historyCount(100), 2u);
    EXPECT_EQ(historyStr(100, 0), "a.brv");
    EXPECT_EQ(historyStr(100, 1), "b.brv");
    // An index past the end, or an unknown id, yields an empty string.
    EXPECT_EQ(historyStr(100, 2), "");
    EXPECT_EQ(historyCount(1005), 1u);
    EXPECT_EQ(historyCount(7), 0u);
    EXPECT_EQ(historyStr(7, 0), "");
}

TEST_F(HistoryStoreTest, OldestEntryFallsOffAtTheLimit) {
    // limit + 1 entries are added, so "0" falls off: the newest entry sits at index 0 and "1" is
    // the oldest left.
    for (std::size_t i = 0; i <= historyListLimit; ++i)
        historyAdd(1, std::to_string(i));
    EXPECT_EQ(historyCount(1), historyListLimit);
    EXPECT_EQ(historyStr(1, 0), std::to_string(historyListLimit));
    EXPECT_EQ(historyStr(1, historyListLimit - 1), "1");
}

} // namespace
