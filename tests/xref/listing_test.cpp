// Tests of the reference listing and the pane texts.
#include "xref/listing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string listingText(std::string_view name, const std::vector<ReferencePlace>& places) {
    std::FILE* out = std::tmpfile();
    EXPECT_TRUE(writeReferenceListing(out, name, places));
    std::rewind(out);
    std::string text;
    for (int c; (c = std::fgetc(out)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(out);
    return text;
}

// The example database: count at (file 0, line 11), (file 0, line 19), (file 1, line 2).
class ListingExample : public ::testing::Test {
protected:
    XrefDatabase db;
    TokenEntry* count = nullptr;
    void SetUp() override {
        for (const char* path : {"C:\\SRC\\MAIN.C", "UTIL.H"})
            db.addFile(path, 1);
        count = TokenEntry::create(db.pool(), "count");
        count->occurrences.insert(makeReference(0, 11));
        count->occurrences.insert(makeReference(0, 19));
        count->occurrences.insert(makeReference(1, 2));
        db.appendLoaded(count);
    }
};

TEST_F(ListingExample, ListsEveryReferenceWithItsFileLine) {
    EXPECT_EQ(listingText(count->name, placesOf(db.files, *count)), "File C:\\SRC\\MAIN.C:\n12      count\n"
                                                          "File C:\\SRC\\MAIN.C:\n20      count\n"
                                                          "File UTIL.H:\n3      count\n");
    EXPECT_EQ(listingText("none", {}), "");
}

TEST_F(ListingExample, PaneTextsShowBaseNameAndLineFromOne) {
    const char* expected[] = {"MAIN.C : 12", "MAIN.C : 20", "UTIL.H : 3"};
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(referenceText(db.files, count->occurrences.at(i), 63), expected[i]);
    EXPECT_EQ(identifierText(*count, false, 63), "count");
    EXPECT_EQ(identifierText(*count, true, 63), "count : 3");
}

TEST_F(ListingExample, TextsAreCutAtMaxLen) {
    for (bool withCount : {false, true})
        EXPECT_EQ(identifierText(*count, withCount, 3), "cou");
    EXPECT_EQ(referenceText(db.files, count->occurrences.at(0), 8), "MAIN.C :");
    EXPECT_EQ(referenceText(db.files, count->occurrences.at(0), 0), "");
}

TEST_F(ListingExample, LineZeroShowsAsOneAndAFileIndexWithoutFileShowsNoName) {
    EXPECT_EQ(referenceText(db.files, makeReference(1, 0), 63), "UTIL.H : 1");
    // A damaged database must not crash a pane.
    EXPECT_EQ(referenceText(db.files, makeReference(9, 69999), 63), " : 70000");
}

TEST(Listing, AWriteErrorIsReported) {
    // Before, a full disk or a closed pipe went unnoticed and the command still ended with success.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(writeReferenceListing(full, "x", {{"a.c", 0}}));
    std::fclose(full);
}

} // namespace
