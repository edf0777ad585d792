// Tests of the cross-reference model: identifier order, references, source files and line starts.
#include "xref/model.h"

#include <gtest/gtest.h>

#include <sys/time.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Collects names in the order identifiers() yields them, so each test's comparison with a sorted
// list checks the database's own read order.
std::vector<std::string> names(const XrefDatabase& db) {
    std::vector<std::string> out;
    for (const TokenEntry* entry : db.identifiers())
        out.emplace_back(entry->name);
    return out;
}

// Copies occurrences in stored order, keeping repeats, so a whole vector comparison checks both
// order and duplicates.
std::vector<Reference> referencesOf(TokenEntry* entry) {
    std::vector<Reference> out;
    for (Reference r : entry->occurrences.values())
        out.push_back(r);
    return out;
}

// A database with one source file registered, as the scan driver leaves it.
struct Scanning {
    XrefDatabase db;
    Scanning() { addFile("main.c"); }
    // A nonzero stamp is kept as given, so addFile never reads this path's time on disk (see the
    // SourceFileStamps tests).
    void addFile(const char* path) { db.addFile(path, 1); }
};

TEST(Model, IdentifiersAreKeptInUnsignedByteOrder) {
    Scanning s;
    for (const char* name : {"b", "Zeta", "_tmp", "a", "ab", "A1", "Count", "count"})
        s.db.addOccurrence(name, 0);
    s.db.commitScan();
    // Unsigned byte order puts uppercase (65 to 90) before '_' (95) before lowercase (97 to 122),
    // so "Zeta" precedes "_tmp" and "Count" precedes "count"; a prefix such as "a" precedes its
    // extension "ab".
    EXPECT_EQ(names(s.db),
              (std::vector<std::string>{"A1", "Count", "Zeta", "_tmp", "a", "ab", "b", "count"}));
}

TEST(Model, RepeatedOccurrencesKeepRecordingOrderAndRepeats) {
    Scanning s;
    s.db.addOccurrence("x", 3);
    s.db.addOccurrence("x", 3);
    s.addFile("util.h");
    s.db.addOccurrence("x", 0);
    // Three occurrences of one name still make a single identifier.
    EXPECT_EQ(s.db.identifierCount(), 1u);
    std::uint32_t index;
    ASSERT_TRUE(s.db.search("x", index));
    EXPECT_EQ(referencesOf(s.db.entry(index)),
              (std::vector<Reference>{makeReference(0, 3), makeReference(0, 3), makeReference(1, 0)}));
}

TEST(Model, SearchFindsPositionOrInsertionPoint) {
    Scanning s;
    // Starting at 7 shows search overwrites the index even on a miss; in an empty database the
    // insertion point is 0.
    std::uint32_t index = 7;
    EXPECT_FALSE(s.db.search("a", index));
    EXPECT_EQ(index, 0u);
    for (const char* name : {"m", "c"})
        s.db.addOccurrence(name, 1);
    EXPECT_FALSE(s.db.search("z", index)); // pending names are merged before any read
    // "z" sorts after both "c" and "m", so its insertion point equals the name count, 2.
    EXPECT_EQ(index, 2u);
    EXPECT_TRUE(s.db.search("m", index));
    EXPECT_EQ(index, 1u);
}

TEST(Model, WaitingIdentifiersAreCountedAndMergedOnRead) {
    Scanning s;
    for (int i = 0; i < 100; ++i)
        s.db.addOccurrence("n" + std::to_string(i), 0);
    s.db.commitScan();
    s.addFile("b.c");
    s.db.addOccurrence("n5", 1);
    s.db.addOccurrence("extra", 1);
    s.db.commitScan(); // one new name against a hundred: left waiting
    // The waiting name is already counted: 100 merged names plus "extra" gives 101, while "n5"
    // adds only a reference.
    EXPECT_EQ(s.db.identifierCount(), 101u);
    auto listed = names(s.db);
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    // The read merged "extra" into order without counting it twice.
    EXPECT_EQ(s.db.identifierCount(), 101u);
}

TEST(Model, AddingToALoadedDatabaseFindsTheLoadedEntries) {
    XrefDatabase db;
    db.addFile("a.c", 5);
    TokenEntry* loaded = TokenEntry::createForLoad(db.pool());
    loaded->name = db.pool().copyString("old");
    // An entry built for loading gets its name and references set directly rather than through
    // addOccurrence.
    loaded->occurrences.assign(std::vector<Reference>{makeReference(0, 9)});
    db.appendLoaded(loaded);
    db.addOccurrence("old", 2);
    db.addOccurrence("new", 2);
    EXPECT_EQ(names(db), (std::vector<std::string>{"new", "old"}));
    EXPECT_EQ(referencesOf(loaded), (std::vector<Reference>{makeReference(0, 9), makeReference(0, 2)}));
}

TEST(Model, ALargeScanKeepsEveryIdentifierOnce) {
    Scanning s;
    // A fixed seed makes the run repeatable; 20000 draws from 5000 possible names give many
    // repeats across and within files.
    std::mt19937 random(7);
    std::vector<std::string> expected;
    for (int file = 0; file < 50; ++file) {
        for (int i = 0; i < 400; ++i) {
            std::string name = "id" + std::to_string(random() % 5000);
            s.db.addOccurrence(name, static_cast<std::uint32_t>(i));
            expected.push_back(name);
        }
        s.db.commitScan();
        // A reader between files merges the few new names at once, as the browser's list does.
        if (file % 2 == 1) {
            auto listed = names(s.db);
            EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
        }
        s.addFile("next.c");
    }
    std::sort(expected.begin(), expected.end());
    // Sorting and removing duplicates gives each drawn name once, which is the listing the
    // database must end with.
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(names(s.db), expected);
}

TEST(Model, ATreeSizedSetOfNamesIsOrderedByEveryByte) {
    // Enough names to be put in order in many runs, most alike in their first eight or sixteen bytes, and
    // differing just before, at and after those places, also in bytes above 127. A reader halfway sees the
    // first half in order; the second half then goes in among them.
    Scanning s;
    std::vector<std::string> expected;
    // The empty stem gives bare numbers; stems of 7, 8, 15, 16 and 17 bytes put the first
    // difference just before, at and after bytes 8 and 16, and the last two stems use bytes above
    // 127.
    const std::vector<std::string> stems = {"",
                                            "x",
                                            "CONFIG_",
                                            "CONFIG_S",
                                            "CONFIG_SND_SOC_",
                                            "CONFIG_SND_SOC_X",
                                            "CONFIG_SND_SOC_XY",
                                            "\xC3\xA9t\xC3\xA9_",
                                            "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"};
    for (const auto& stem : stems)
        for (int i = 0; i < 30000; ++i)
            expected.push_back(stem + std::to_string(i * 7919 % 30011));
    // A seeded shuffle gives a random but repeatable insertion order across all stems.
    std::shuffle(expected.begin(), expected.end(), std::mt19937(11));
    // std::string compares through char_traits<char>, which orders bytes as unsigned char, so this
    // sort matches the database's byte order, including bytes above 127.
    auto inOrder = [](std::vector<std::string> list) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        return list;
    };
    const std::size_t half = expected.size() / 2;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i == half) {
            // At the halfway point exactly the first half, sorted and deduplicated, must be
            // listed.
            EXPECT_EQ(names(s.db), inOrder({expected.begin(), expected.begin() + half}));
        }
        s.db.addOccurrence(expected[i], 0);
    }
    s.db.commitAll();
    EXPECT_EQ(names(s.db), inOrder(expected));
}

TEST(Model, ReferencePacksFileIndexHighAndLineLow) {
    // Both values exceed 16 bits, so each field is checked beyond a narrow width.
    Reference r = makeReference(70000, 300000);
    EXPECT_EQ(fileIndex(r), 70000u);
    EXPECT_EQ(line(r), 300000u);
    EXPECT_FALSE(isDefinition(r));
    // With both fields at their highest, ORing the definition mark must leave fileIndex and line
    // reading back unchanged.
    Reference highest = makeReference(fileIndexLimit - 1, UINT32_MAX) | definitionMark;
    EXPECT_EQ(fileIndex(highest), fileIndexLimit - 1);
    EXPECT_EQ(line(highest), UINT32_MAX);
    EXPECT_TRUE(isDefinition(highest));
}

TEST(Model, DefinitionMarksStayOnTheirReferenceThroughEveryWidth) {
    // Narrow values give the mark the line's top bit: a line of 32768 or more widens the array.
    for (std::uint32_t wideLine : {32767u, 32768u, 65536u}) {
        SCOPED_TRACE(wideLine);
        ValueCollection<Reference> references;
        std::vector<Reference> expected;
        for (std::uint32_t i = 0; i < 6; ++i) {
            // Only position 4 may be wide: 32767 still fits the narrow form, while 32768 and 65536
            // widen the array at the fifth insert.
            Reference r = i == 4 ? makeReference(2, wideLine) : makeReference(i, 32767 - i);
            references.insert(r);
            // Positions 1 and 3 are marked before the widening at position 4, so their marks must
            // survive the move to wide values.
            if (i % 2 == 1) {
                references.markDefinition(i);
                r |= definitionMark;
            }
            expected.push_back(r);
            // Checking after every insert catches a mark lost or moved at the moment the array
            // widens.
            std::vector<Reference> stored;
            references.forEach([&](Reference value) { stored.push_back(value); });
            EXPECT_EQ(stored, expected);
        }
        for (std::uint32_t i = 0; i < expected.size(); ++i) {
            // at() must agree with forEach on each field separately as well.
            EXPECT_EQ(fileIndex(references.at(i)), fileIndex(expected[i]));
            EXPECT_EQ(line(references.at(i)), line(expected[i]));
        }
    }
    XrefDatabase db;
    db.addFile("a.c", 1);
    db.addOccurrence("x", 0);
    // The third argument records the occurrence as a definition.
    db.addOccurrence("x", 3, true);
    const ValueCollection<Reference>& x = db.entry(0)->occurrences;
    EXPECT_FALSE(isDefinition(x.at(0)));
    EXPECT_TRUE(isDefinition(x.at(1)));
    EXPECT_EQ(line(x.at(1)), 3u);
}

TEST(Model, ReferencesWidenWhenOneNoLongerFitsSixteenBits) {
    ValueCollection<Reference> references;
    std::vector<Reference> expected;
    for (std::uint32_t i = 0; i < 50; ++i) {
        // Position 20 has a line of 65536 and position 30 a file index of 65536, each one past 16
        // bits; all others fit, for example i = 49 gives (49, 65486).
        Reference r = i == 20   ? makeReference(3, 65536)
                      : i == 30 ? makeReference(65536, 1)
                                : makeReference(i, 65535 - i);
        references.insert(r);
        expected.push_back(r);
    }
    std::vector<Reference> stored;
    for (Reference r : references.values())
        stored.push_back(r);
    EXPECT_EQ(stored, expected);
    // assign replaces the earlier 50 values rather than adding to them.
    references.assign(std::vector<Reference>{makeReference(1, 2)});
    EXPECT_EQ(references.getCount(), 1u);
    EXPECT_EQ(references.at(0), makeReference(1, 2));
    // All-ones in both fields must round-trip through assign and at().
    references.assign(std::vector<Reference>{makeReference(0xFFFFFFFF, 0xFFFFFFFF)});
    EXPECT_EQ(references.at(0), makeReference(0xFFFFFFFF, 0xFFFFFFFF));
}

TEST(Model, ReferencesKeptInPlaceMoveOutWhenTheyGrowOrWiden) {
    // Two narrow references live inside the collection; a third, or a wide one, moves them to an array.
    const std::vector<std::vector<Reference>> cases = {
        {makeReference(1, 2)},
        {makeReference(1, 2), makeReference(1, 3)},
        {makeReference(1, 2), makeReference(1, 3), makeReference(2, 0)},
        {makeReference(1, 2), makeReference(70000, 3)},
        {makeReference(1, 2), makeReference(1, 3), makeReference(2, 65536), makeReference(4, 4)},
    };
    for (const auto& values : cases) {
        SCOPED_TRACE(values.size());
        ValueCollection<Reference> inserted;
        ValueCollection<Reference> appended;
        ValueCollection<Reference> assigned;
        for (Reference r : values) {
            inserted.insert(r);
            std::uint32_t lineOf = line(r);
            // append takes a file index and a span of lines, here a single line, so all three
            // filling paths are compared value by value.
            appended.append(fileIndex(r), std::span(&lineOf, 1));
        }
        assigned.assign(values);
        for (const auto* collection : {&inserted, &appended, &assigned}) {
            std::vector<Reference> stored;
            collection->forEach([&](Reference r) { stored.push_back(r); });
            EXPECT_EQ(stored, values);
            ASSERT_EQ(collection->getCount(), values.size());
            // Reading the last index checks at() reaches values whether they sit inside the
            // collection or in an array.
            EXPECT_EQ(collection->at(collection->getCount() - 1), values.back());
        }
        // Assigning an empty vector leaves a count of zero from any earlier layout.
        assigned.assign(std::vector<Reference>{});
        EXPECT_EQ(assigned.getCount(), 0u);
    }
}

TEST(Model, BaseNameFollowsTheLastSeparator) {
    struct Case {
        const char* path;
        const char* base;
    };
    // Backslash, colon and slash each end a folder: "B:UTIL.H" gives "UTIL.H", and a trailing
    // separator gives an empty base name.
    for (Case c : {Case{"C:\\SRC\\MAIN.C", "MAIN.C"}, Case{"B:UTIL.H", "UTIL.H"}, Case{"MAIN.C", "MAIN.C"},
                   Case{"\\MAIN.C", "MAIN.C"}, Case{"..\\INC\\DEFS.H", "DEFS.H"}, Case{"src/x/y.c", "y.c"},
                   Case{"dir/", ""}})
        EXPECT_STREQ(baseNameOf(c.path), c.base) << c.path;
}

class SourceFileStamps : public ::testing::Test {
protected:
    // The process id in the name keeps concurrent test runs from sharing one file.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("model_test_" + std::to_string(::getpid()) + ".c");
    XrefDatabase db;
    void SetUp() override {
        std::ofstream(path) << "int x;\n";
        setTime(1000000);
    }
    void TearDown() override { std::filesystem::remove(path); }
    void setTime(long seconds) {
        // utimes takes access then modification time; both are set so the stamp read back is
        // exactly the given seconds.
        timeval times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimes(path.c_str(), times), 0);
    }
};

TEST_F(SourceFileStamps, StampZeroTakesTheFileTimeAndAGivenStampIsKept) {
    // A stamp of 0 takes the file's modification time, a given stamp is kept even if it disagrees,
    // and a missing file leaves 0.
    EXPECT_EQ(db.addFile(path.string(), 0)->timeStamp, 1000000);
    EXPECT_EQ(db.addFile(path.string(), 42)->timeStamp, 42);
    EXPECT_EQ(db.addFile("/no/such/file.c", 0)->timeStamp, 0);
}

TEST_F(SourceFileStamps, NewerOnlyWhenTheDiskTimeIsLater) {
    SourceFileEntry* entry = db.addFile(path.string(), 1000000);
    // An equal disk time is not newer; only a later one counts.
    EXPECT_FALSE(entry->isNewerOnDisk());
    setTime(1000001);
    EXPECT_TRUE(entry->isNewerOnDisk());
    // A file that cannot be found never reports itself newer.
    EXPECT_FALSE(db.addFile("/no/such/file.c", 5)->isNewerOnDisk());
}

} // namespace
