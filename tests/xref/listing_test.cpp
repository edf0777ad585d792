// Tests of the reference listing and the pane texts.
#include "xref/listing.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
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

TEST(Listing, FittedRowsKeepTheLineAndShortenThePathFromTheLeft) {
    XrefDatabase db;
    for (const char* path :
         {"lib/zconf.h", "third_party/zlib/zconf.h", "third_party/libpng/zconf.h",
          "/var/tmp/corpus/drivers/net/ethernet/intel/ixgbe/ixgbe_main.c", "src/\xC3\xA9t\xC3\xA9/x.c"})
        db.addFile(path, 1);
    struct Case {
        std::uint32_t file;
        std::uint32_t line;
        std::size_t width;
        const char* row;
    };
    const Case cases[] = {
        {0, 0, 40, "lib/zconf.h : 1"},
        {0, 0, 15, "lib/zconf.h : 1"}, // exactly the width
        {0, 0, 14, "...zconf.h : 1"},
        {3, 1302, 68, "/var/tmp/corpus/drivers/net/ethernet/intel/ixgbe/ixgbe_main.c : 1303"},
        {3, 1302, 67, ".../tmp/corpus/drivers/net/ethernet/intel/ixgbe/ixgbe_main.c : 1303"},
        {3, 1302, 37, "...et/intel/ixgbe/ixgbe_main.c : 1303"},
        {3, 1302, 11, "...c : 1303"},
        // Two files of one name in different folders stay apart.
        {1, 11, 21, ".../zlib/zconf.h : 12"},
        {2, 11, 21, "...ibpng/zconf.h : 12"},
        // Too narrow for "...", a byte of the path and the line: the classic row cut at the width.
        {3, 1302, 10, "ixgbe_main"},
        {0, 0, 0, ""},
        // A cut never leaves half a UTF-8 character: "\xC3\xA9" is one.
        {4, 0, 14, "...t\xC3\xA9/x.c : 1"},
        {4, 0, 13, "...\xC3\xA9/x.c : 1"},
        {4, 0, 12, ".../x.c : 1"},
        // A file index without a file: no path, the line alone.
        {9, 69999, 20, " : 70000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.file) + " at " + std::to_string(c.width));
        const std::string row = fittedReferenceText(db.files, makeReference(c.file, c.line), c.width);
        EXPECT_EQ(row, c.row);
        EXPECT_LE(row.size(), c.width);
    }
}

// Before, escape sequences in a file name reached the terminal that shows the listing.
TEST(Listing, OnATerminalControlBytesAreEscapedElsewhereTheBytesStayExact) {
    const std::vector<ReferencePlace> places = {{"\x1b]0;pwned\a\x1b[2Jx.c", 0}};
    EXPECT_EQ(listingText("main", places), "File \x1b]0;pwned\a\x1b[2Jx.c:\n1      main\n");

    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    std::FILE* terminal = std::fopen(::ptsname(master), "w");
    ASSERT_NE(terminal, nullptr);
    // The terminal's own line discipline is left out of the comparison.
    termios raw;
    ::tcgetattr(::fileno(terminal), &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(::fileno(terminal), TCSANOW, &raw);
    EXPECT_TRUE(writeReferenceListing(terminal, "main", places));
    // Read while the terminal is still open: the two lines may come in pieces.
    std::string shown;
    char piece[200];
    while (std::count(shown.begin(), shown.end(), '\n') < 2) {
        ssize_t got = ::read(master, piece, sizeof piece);
        if (got <= 0) break;
        shown.append(piece, static_cast<std::size_t>(got));
    }
    std::fclose(terminal);
    ::close(master);
    EXPECT_EQ(shown, "File \\e]0;pwned\\x07\\e[2Jx.c:\n1      main\n");
}

TEST(Listing, AWriteErrorIsReported) {
    // Before, a full disk or a closed pipe went unnoticed and the command still ended with success.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(writeReferenceListing(full, "x", {{"a.c", 0}}));
    std::fclose(full);
}

} // namespace
