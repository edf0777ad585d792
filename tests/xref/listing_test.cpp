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
        for (const char* path : {"C:\\SRC\\MAIN.C", "UTIL.H"}) {
            db.files->insert(SourceFileEntry::create(path, 1));
            ++db.fileCount;
        }
        count = TokenEntry::create(db.pool(), "count");
        count->occurrences.insert(makeReference(0, 11));
        count->occurrences.insert(makeReference(0, 19));
        count->occurrences.insert(makeReference(1, 2));
        db.appendLoaded(count);
    }
    void TearDown() override { diagnosticMode = false; }
};

TEST_F(ListingExample, ListsEveryReferenceWithItsFileLine) {
    EXPECT_EQ(listingText(count->name, placesOf(*count)), "File C:\\SRC\\MAIN.C:\n12      count\n"
                                                          "File C:\\SRC\\MAIN.C:\n20      count\n"
                                                          "File UTIL.H:\n3      count\n");
    EXPECT_EQ(listingText("none", {}), "");
}

TEST_F(ListingExample, PaneTextsShowBaseNameAndLineFromOne) {
    char text[64];
    const char* expected[] = {"MAIN.C : 12", "MAIN.C : 20", "UTIL.H : 3"};
    for (std::uint32_t i = 0; i < 3; ++i) {
        referenceText(count->occurrences, text, i, 63);
        EXPECT_STREQ(text, expected[i]);
    }
    identifierText(db, text, 0, 63);
    EXPECT_STREQ(text, "count");
    diagnosticMode = true;
    identifierText(db, text, 0, 63);
    EXPECT_STREQ(text, "count : 3");
}

TEST_F(ListingExample, TextsAreCutAtMaxLen) {
    char text[64];
    for (bool diagnostic : {false, true}) {
        diagnosticMode = diagnostic;
        identifierText(db, text, 0, 3);
        EXPECT_STREQ(text, "cou");
    }
    referenceText(count->occurrences, text, 0, 8);
    EXPECT_STREQ(text, "MAIN.C :");
    referenceText(count->occurrences, text, 0, 0);
    EXPECT_STREQ(text, "");
}

TEST_F(ListingExample, LineZeroShowsAsOneAndAFileIndexWithoutFileShowsNoName) {
    char text[64];
    ValueCollection<Reference> references;
    references.insert(makeReference(1, 0));
    references.insert(makeReference(9, 69999)); // a damaged database must not crash a pane
    referenceText(references, text, 0, 63);
    EXPECT_STREQ(text, "UTIL.H : 1");
    referenceText(references, text, 1, 63);
    EXPECT_STREQ(text, " : 70000");
}

TEST(Listing, AWriteErrorIsReported) {
    // Before, a full disk or a closed pipe went unnoticed and the command still ended with success.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(writeReferenceListing(full, "x", {{"a.c", 0}}));
    std::fclose(full);
}

} // namespace
