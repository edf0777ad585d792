// Which identifiers a file's scan keeps: comments, literals and keywords are left out.
#include "scan/scan_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "name@line" per kept occurrence, in order.
std::string keptIdentifiers(std::string_view text) {
    MemoryByteSource source(text);
    FileScanRecord record;
    recordScan(source, record);
    std::string out;
    for (const auto& occurrence : record.occurrences)
        out += std::string(record.nameOf(occurrence)) + "@" + std::to_string(occurrence.line) + " ";
    return out;
}

TEST(ScanRecord, IdentifiersOutsideCommentsAreKept) {
    struct Case {
        const char* input;
        const char* kept;
    };
    const std::vector<Case> cases = {
        {"int x; /* y */ z; // w\nv;", "x@0 z@0 v@1 "},
        // A line comment inside a block comment takes over: the block's closer on that line is ignored and
        // the next line counts again.
        {"/* a // b\nc */ d", "c@1 d@1 "},
        // A block comment opened inside a line comment runs to its closer.
        {"// a /* b\nc */ d", "d@1 "},
        {"a\nb", "a@0 b@1 "},
        {"/* a */ b */ c", "b@0 c@0 "},
        {"x // a\n\n\n// b\ny", "x@0 y@4 "},
        {"\"a b\" c 'd' if 1e f", "c@0 f@0 "},
        {"#include <stdio.h>", "include@0 stdio@0 h@0 "},
        {"/**/a//\nb", "a@0 b@1 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keptIdentifiers(c.input), c.kept) << c.input;
}

TEST(ScanRecord, LineStartsAreEveryNewLineDeliveryAmongTheOccurrences) {
    MemoryByteSource source("a a\nb\n");
    FileScanRecord record;
    recordScan(source, record);
    std::string deliveries;
    for (const auto& lineStart : record.lineStarts)
        deliveries += std::to_string(lineStart.line) + "@" + std::to_string(lineStart.offset) + "/" +
                      std::to_string(lineStart.occurrencesBefore) + " ";
    // The second `a` reads the newline before it is reported, so the first delivery comes before it.
    EXPECT_EQ(deliveries, "0@4/1 0@4/2 0@4/2 1@6/2 1@6/3 1@6/3 ");
    EXPECT_EQ(record.lineCount, 2u);
}

} // namespace
