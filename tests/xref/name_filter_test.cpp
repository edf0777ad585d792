// Tests of finding names by any part: the pattern's meaning, when one pattern narrows another, and the
// search over a database agreeing with the pattern name by name.
#include "xref/database_file.h"
#include "xref/name_filter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(NamePattern, MatchesByAnyPartOrAsAWholeWithWildcards) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        // Without wildcards: contained anywhere, ASCII case ignored.
        {"vpid", "task_vpid_nr", true},
        {"VPID", "pid_vpid", true},
        {"vpid", "VPid", true},
        {"vpd", "vpid", false},
        {"", "anything", true},
        {"_2", "a_2b", true},
        {"\xc3\xa9", "caf\xc3\xa9", true},
        {"\xc3\x89", "caf\xc3\xa9", false},
        // With wildcards: the whole name, as a shell matches file names.
        {"*lock", "spin_lock", true},
        {"*lock", "spin_lock_irq", false},
        {"spin_*", "SPIN_LOCK", true},
        {"lock*", "spin_lock", false},
        {"s?in", "spin", true},
        {"s?in", "sin", false},
        {"s?in", "spins", false},
        {"*", "x", true},
        {"?", "ab", false},
        {"??", "ab", true},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbYcZ", false},
        {"a*b*c", "abcbc", true},
        {"**a", "a", true},
        {"a*", "a", true},
        {"*_*_*", "a__", true},
        {"*_*_*", "a_b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
        EXPECT_EQ(NamePattern(c.pattern).matches(c.name), c.matches);
    }
    // A name of 304 bytes checks that both kinds of pattern work past any short buffer.
    const std::string longName = std::string(300, 'a') + "_XYZ";
    EXPECT_TRUE(NamePattern("a_xyz").matches(longName));
    EXPECT_TRUE(NamePattern("*_x?z").matches(longName));
}

TEST(NamePattern, NarrowsOnlyWhereEveryMatchStaysAMatchOfTheWiderPattern) {
    struct Case {
        const char* pattern;
        const char* wider;
        bool narrows;
    };
    // "vp" is not within "vp*": as a contained part it matches "xvp", which "vp*" misses; "vp?x"
    // needs four characters where "vp?" allows exactly three.
    const Case cases[] = {
        {"vp", "v", true},      {"xvpx", "vp", true},    {"VP", "v", true},    {"v", "vp", false},
        {"vp*", "vp", true},    {"vp?", "vp", true},     {"*vp", "vp", false}, {"vp*x", "vp*", true},
        {"vp?x", "vp?", false}, {"anything*", "", true}, {"vp", "vp*", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " within " + c.wider);
        EXPECT_EQ(NamePattern(c.pattern).narrows(NamePattern(c.wider)), c.narrows);
    }

    // Whatever the texts, a pattern said to narrow another never matches a name the other misses.
    std::mt19937 random(7);
    // Draws between 0 and longest characters from the alphabet, so empty texts are included.
    auto text = [&](const char* alphabet, int longest) {
        std::string out;
        for (int n = static_cast<int>(random() % static_cast<unsigned>(longest + 1)); n > 0; --n)
            out.push_back(alphabet[random() % std::char_traits<char>::length(alphabet)]);
        return out;
    };
    for (int round = 0; round < 3000; ++round) {
        const NamePattern wider(text("aB*?", 3));
        // Each pattern extends the wider one's text, as typing forward does; only pairs that
        // narrows accepts are then checked against random names.
        const NamePattern pattern(wider.text() + text("ab*?", 3));
        if (!pattern.narrows(wider)) continue;
        for (int k = 0; k < 20; ++k) {
            // Mixed-case names exercise ASCII case ignoring on both patterns.
            const std::string name = text("abAB", 6);
            if (pattern.matches(name)) {
                EXPECT_TRUE(wider.matches(name))
                    << pattern.text() << " within " << wider.text() << ": " << name;
            }
        }
    }
}

// A database of `count` distinct names of 1 to 40 characters drawn from a small alphabet, so that
// patterns find many of them and the search runs in several shares.
void fillWithNames(XrefDatabase& db, int count) {
    db.addFile("names.c", 1);
    std::mt19937 random(11);
    const std::string alphabet = "abcABC_1x";
    for (int i = 0; i < count; ++i) {
        // The "n" plus index prefix keeps every name distinct, however the random characters fall.
        std::string name = "n" + std::to_string(i);
        for (auto length = random() % 40; length > 0; --length)
            name.insert(random() % (name.size() + 1), 1, alphabet[random() % alphabet.size()]);
        db.addOccurrence(name, 0);
    }
    db.commitAll();
}

TEST(NameFilter, FindsWhatThePatternMatchesWhileTyping) {
    XrefDatabase db;
    // Enough names for every core to take a share.
    fillWithNames(db, 150000);
    NameFilter filter(db);
    // The filter must see every committed name.
    ASSERT_EQ(filter.nameCount(), db.identifierCount());

    // Typing forwards narrows the last answer; Backspace and edits search afresh.
    const char* const typed[] = {
        "a", "aB", "aBc", "aBc_", "aBc_1", "aBc_", "a", "",   "*",   "*a",   "*ab",     "*ab*",     "*ab*c",
        "?", "??", "n1*", "n1*x", "n1*x?", "N12",  "x", "xx", "xxx", "xxxx", "xxxxxxx", "\xc3\xa9", "/"};
    // For each typed text, the expected answer comes from testing every name, so a narrowed search
    // must agree with a fresh one at each step.
    for (const char* text : typed) {
        SCOPED_TRACE(text);
        const NamePattern pattern(text);
        std::vector<std::uint32_t> expected;
        for (std::uint32_t i = 0; i < db.identifierCount(); ++i)
            if (pattern.matches(db.entry(i)->name)) expected.push_back(i);
        EXPECT_EQ(filter.find(pattern), expected);
    }
}

TEST(NameFilter, ADatabaseReadInPlaceIsFilteredByNamesWhereTheyLieUpToADamagedRecord) {
    XrefDatabase db;
    fillWithNames(db, 300);
    db.addOccurrence("far", 100000); // the wide layout, which is read in place
    db.commitAll();
    std::ostringstream bytes;
    ASSERT_TRUE(writeDatabase(db, bytes));
    const std::uint32_t damaged = db.identifierCount() / 2;
    std::string damagedBytes = bytes.str();
    // Overwrites the byte just before the middle identifier's NUL-terminated name in the written
    // bytes, damaging that record.
    damagedBytes[damagedBytes.find('\xFE' + std::string(db.entry(damaged)->name) + '\0')] = 'x';
    const NamePattern pattern("ab");
    std::vector<std::uint32_t> expected;
    for (std::uint32_t i = 0; i < db.identifierCount(); ++i)
        if (pattern.matches(db.entry(i)->name)) expected.push_back(i);

    const auto path = std::filesystem::temp_directory_path() / ("name_filter_" + std::to_string(::getpid()));
    for (const std::string& file : {bytes.str(), damagedBytes}) {
        std::ofstream(path, std::ios::binary) << file;
        XrefDatabase inPlace;
        LoadOptions options;
        options.readInPlace = true;
        // Neither file fails up front; damage in the in-place layout shows up only later.
        ASSERT_FALSE(loadDatabaseFile(inPlace, path, options));
        NameFilter filter(inPlace);
        const bool whole = file == bytes.str();
        // With damage, only the names before the damaged one are kept: half the count.
        EXPECT_EQ(filter.nameCount(), whole ? db.identifierCount() : damaged);
        EXPECT_EQ(inPlace.identifierCount(), filter.nameCount());
        std::vector<std::uint32_t> kept = expected;
        // The expected matches are cut to the names the filter holds.
        std::erase_if(kept, [&](std::uint32_t i) { return i >= filter.nameCount(); });
        EXPECT_EQ(filter.find(pattern), kept);
        // A late failure is recorded only for the damaged file.
        EXPECT_EQ(inPlace.takeLateFailure().has_value(), !whole);
    }
    std::filesystem::remove(path);
}

TEST(NameFilter, AnEmptyDatabaseFindsNothing) {
    XrefDatabase db;
    NameFilter filter(db);
    EXPECT_TRUE(filter.find(NamePattern("a")).empty());
    // The empty pattern matches any name, yet an empty database still yields nothing.
    EXPECT_TRUE(filter.find(NamePattern("")).empty());
}

} // namespace
