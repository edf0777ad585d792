// Tests of the database file: golden bytes, round trips through both layouts, damage and failing writes.
#include "xref/database_file.h"

#include "xref/scan_driver.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The four messages damage can produce; tests that damage or cut a file at many places accept any
// of them, since which check meets the damage first depends on where it lands.
const std::set<std::string> damageMessages = {"Fail Token Collection Header!",
                                              "Fail Token Collection Signature!", "Fail FileName Signature!",
                                              "Fail Token Signature!"};

// Each value is narrowed to a char, keeping its low eight bits, so byte values above 127 can be
// written as they are.
std::string bytesOf(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// 35 characters of header text, 2 bytes, 13 zero bytes and a 4-byte signature: the 54 bytes both
// example byte strings start with.
std::string prologue() {
    return std::string("C XReference Data File Version 1.0 ") + bytesOf({0x00, 0x1A}) +
           std::string(13, '\0') + bytesOf({0xEF, 0xEF, 0xAA, 0x55});
}

// The write is checked with EXPECT_TRUE, so a failed write marks the test failed while the bytes
// written so far are still returned.
std::string saved(const XrefDatabase& db) {
    std::ostringstream out;
    EXPECT_TRUE(writeDatabase(db, out));
    return out.str();
}

// Every stored field of a database as text, to compare contents; a definition's place ends in '*'.
std::string describe(const XrefDatabase& db) {
    std::ostringstream out;
    // Files are listed by index with name, stamp, reserved field and line starts, then identifiers
    // in the order db.identifiers() gives; the example describes as "file src/parser.c 1000000 0:
    // 10 20 30" and "count: 0/2 0/7".
    for (std::uint32_t k = 0; k < db.fileCount(); ++k) {
        const SourceFileEntry* f = db.files.entry(k);
        out << "file " << f->name << " " << f->timeStamp << " " << f->reserved << ":";
        for (std::uint32_t v : f->lineStarts.toVector())
            out << " " << v;
        out << "\n";
    }
    for (const TokenEntry* t : db.identifiers()) {
        out << t->name << ":";
        for (Reference r : t->occurrences.values())
            out << " " << fileIndex(r) << "/" << line(r) << (isDefinition(r) ? "*" : "");
        out << "\n";
    }
    return out.str();
}

void addFile(XrefDatabase& db, const std::string& path, std::int64_t stamp) {
    db.addFile(path, stamp);
}

// The fixture is also the load's observer: it collects progress percentages, newer-file warnings
// and the answers to keepLoading, and noted() adds each failure message to the same list as the
// warnings.
class DatabaseFile : public ::testing::Test, public LoadObserver {
protected:
    // The messages a screen would show: each failure, and the newer-file warnings.
    std::vector<std::string> messages;
    std::vector<int> percents;
    os::FreeMemoryGauge memory;
    // The directory name carries only the process id, so every test of one run uses the same path;
    // TearDown removes it after each test.
    fs::path dir = fs::temp_directory_path() / ("database_file_test_" + std::to_string(::getpid()));

    void SetUp() override {
        // A fixed reading of 2^30 bytes keeps memory from stopping any load until a test lowers
        // it, as the progress test does.
        memory.fix(std::int64_t{1} << 30);
        memory.refresh();
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    void percentRead(int percent) override { percents.push_back(percent); }
    void newerSourceFile(const SourceFileEntry& file) override { messages.push_back(newerFileWarning(file)); }
    // ++questions is at least 1, so a stopAtQuestion of 0 never matches and the load is never
    // stopped; a value n stops it at exactly the n-th question.
    bool keepLoading() override { return ++questions != stopAtQuestion; }
    // How often the load asked whether to go on, and at which question it is told to stop (0: never).
    int questions = 0;
    int stopAtQuestion = 0;

    // Returns true when there was no failure; lastFailure keeps the whole failure so a test can
    // check its fault after the call.
    bool noted(const std::optional<LoadFailure>& failure) {
        lastFailure = failure;
        if (failure) messages.push_back(failure->message);
        return !failure;
    }
    std::optional<LoadFailure> lastFailure;
    // Reads from a span over the bytes; loadStream reads the same bytes through an istream, and
    // tests compare the two readers on identical input.
    bool loadBytes(XrefDatabase& db, const std::string& bytes) {
        return noted(
            readDatabase(db, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                         {this, &memory}));
    }
    bool loadStream(XrefDatabase& db, const std::string& bytes) {
        std::istringstream in(bytes);
        return noted(readDatabase(db, in, {this, &memory}));
    }

    // One file of 12 characters with 3 line starts, one identifier of 5 characters with 2 references.
    void fillExample(XrefDatabase& db) {
        addFile(db, "src/parser.c", 1000000);
        for (std::uint32_t offset : {10, 20, 30})
            db.files.entry(0)->lineStarts.atInsert(99, offset);
        db.addOccurrence("count", 2);
        db.addOccurrence("count", 7);
    }

    // Several files and identifiers as a scan leaves them, one occurrence in eight a definition.
    void fillScanned(XrefDatabase& db, int files, int identifiers) {
        // A fixed seed makes the names, lines and definition marks repeat from run to run; names
        // come from 97 choices, so identifiers recur across files and collect several references.
        std::mt19937 random(11);
        for (int f = 0; f < files; ++f) {
            addFile(db, "dir/file" + std::to_string(f) + ".c", 1000 + f);
            for (std::uint32_t l = 0; l < 40; ++l)
                db.files.entry(static_cast<std::uint32_t>(f))->addLineStart(l, l * 17 + 3);
            for (int i = 0; i < identifiers; ++i)
                db.addOccurrence("id" + std::to_string(random() % 97),
                                 static_cast<std::uint32_t>(random() % 40), random() % 8 == 0);
            db.commitScan();
        }
    }

    std::string writeFile(const std::string& name, const std::string& bytes) {
        std::string path = (dir / name).string();
        // Written in binary mode so no byte of a database image is changed on its way to disk.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Opens the file at `path` in place; true when the part read at once was sound.
    bool openInPlace(XrefDatabase& db, const std::string& path) {
        LoadOptions options{this, &memory};
        // With readInPlace only part of the file is read at once; damage met later is held for
        // takeLateFailure, which readEverything drains.
        options.readInPlace = true;
        return noted(loadDatabaseFile(db, path, options));
    }
    // Reads every identifier of a database opened in place, from the last to the first, as panes and
    // searches might; then the failures that reading found, as a window would tell them.
    std::vector<std::string> readEverything(XrefDatabase& db) {
        std::uint32_t index;
        // Searches for two present names, one sorting after them and the empty name reach records
        // through the search path as well as by index.
        for (const char* name : {"id1", "count", "zz", ""})
            db.search(name, index);
        // Counting down with i-- > 0 ends after index 0 without wrapping the unsigned counter, and
        // reads the records from the last to the first.
        for (std::uint32_t i = db.identifierCount(); i-- > 0;) {
            const TokenEntry* entry = db.entry(i);
            for (Reference r : entry->occurrences.values())
                EXPECT_LT(fileIndex(r), db.fileCount());
        }
        for (std::uint32_t k = 0; k < db.fileCount(); ++k)
            db.files.entry(k)->lineStarts.toVector();
        // describe() reads every name, reference and line start once more, so every record has
        // been read before the late failures are taken.
        describe(db);
        std::vector<std::string> told;
        // Each call takes one held failure and the loop ends when none is left, so the vector's
        // size counts how often damage was told.
        while (auto failure = db.takeLateFailure())
            told.push_back(failure->message);
        return told;
    }

    // What forEachIdentifierName passes on, on two threads, from `bytes` written to a file (or from the
    // file at `path`).
    struct Walk {
        std::vector<std::string> names;
        std::optional<LoadFailure> failure;
    };
    Walk walkNames(
        const std::string& bytes, std::string path = {},
        std::function<bool(std::string_view)> keep = [](std::string_view) { return true; }) {
        Walk walk;
        // With no path the bytes go to walked.brv first; the walk runs on 2 threads, passes each
        // name to keep and records the names it delivers.
        walk.failure = forEachIdentifierName(path.empty() ? writeFile("walked.brv", bytes) : path, 2, keep,
                                             [&](std::string_view name) { walk.names.emplace_back(name); });
        return walk;
    }
    static std::vector<std::string> namesOf(const XrefDatabase& db) {
        std::vector<std::string> names;
        for (const TokenEntry* entry : db.identifiers())
            names.emplace_back(entry->name);
        return names;
    }
};

// The byte offset of the token table in a wide database file.
std::size_t tokenTableOffset(const std::string& bytes) {
    // The eight bytes from offset 62 are joined lowest first into the file count, and the table
    // begins 8 bytes per file after offset 70: 2 files give 86.
    std::uint64_t files = 0;
    for (int i = 0; i < 8; ++i)
        files |= std::uint64_t{static_cast<unsigned char>(bytes[62 + static_cast<std::size_t>(i)])} << (8 * i);
    return static_cast<std::size_t>(70 + 8 * files);
}

// Its 120 bytes, checked by a test below, are the 54-byte prologue, 12 bytes before the file name,
// the 12-character name, 24 bytes after it, and 18 bytes for the identifier record: 1, the
// 5-character name, then 12.
const std::string exampleBytes =
    prologue() + bytesOf({1, 0, 102, 0, 0, 0}) + bytesOf({0xFE, 0xFE, 0x55, 0xAA, 1, 0}) + "src/parser.c" +
    bytesOf({0, 0x40, 0x42, 0x0F, 0, 0, 0, 0, 0, 0xEF, 3, 0, 10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0}) +
    bytesOf({0xFE}) + "count" + bytesOf({0, 0xEF, 2, 0, 2, 0, 0, 0, 7, 0, 0, 0});

// The example with its second reference marked as a definition: the section follows the records.
const std::string markedExampleBytes = exampleBytes + bytesOf({0xDE, 0xF5, 0x55, 0xAA}) +
                                       bytesOf({1, 0, 0, 0, 1, 0, 0, 0}) + // one identifier, one mark
                                       bytesOf({0, 0, 0, 0, 0, 0, 0, 0}) + // identifier 0, first mark 0
                                       bytesOf({1, 0, 0, 0});              // its reference 1

// The 54-byte prologue plus 8 more bytes gives the 62 of the title.
TEST_F(DatabaseFile, AnEmptyDatabaseIsSixtyTwoBytes) {
    XrefDatabase db;
    std::string bytes = saved(db);
    EXPECT_EQ(bytes, prologue() + bytesOf({0, 0, 0xFE, 0xFE, 0x55, 0xAA, 0, 0}));
    EXPECT_EQ(bytes.size(), 62u);
    XrefDatabase back;
    EXPECT_TRUE(loadBytes(back, bytes));
    EXPECT_EQ(back.identifierCount(), 0u);
    EXPECT_EQ(back.fileCount(), 0u);
}

TEST_F(DatabaseFile, TheExampleIsWrittenByteForByte) {
    XrefDatabase db;
    fillExample(db);
    EXPECT_EQ(saved(db), exampleBytes);
    // The size is checked because the damage offsets below are positions in these bytes.
    EXPECT_EQ(exampleBytes.size(), 120u);
}

TEST_F(DatabaseFile, DefinitionMarksFollowTheRecordsWhichStayAsTheyWere) {
    XrefDatabase db;
    addFile(db, "src/parser.c", 1000000);
    for (std::uint32_t offset : {10, 20, 30})
        db.files.entry(0)->lineStarts.atInsert(99, offset);
    db.addOccurrence("count", 2);
    db.addOccurrence("count", 7, true);
    EXPECT_EQ(saved(db), markedExampleBytes);
    XrefDatabase back;
    ASSERT_TRUE(loadBytes(back, markedExampleBytes));
    EXPECT_EQ(describe(back), describe(db));
    EXPECT_TRUE(back.definitionsKnown);
    // A reader that stops at the records loses nothing it knew; without the section, no definition is
    // known, and saving writes no section.
    XrefDatabase unmarked;
    ASSERT_TRUE(loadBytes(unmarked, exampleBytes));
    EXPECT_FALSE(unmarked.definitionsKnown);
    EXPECT_EQ(describe(unmarked), "file src/parser.c 1000000 0: 10 20 30\ncount: 0/2 0/7\n");
    unmarked.addFile("new.c", 5);
    unmarked.addOccurrence("count", 1, true);
    // The section's signature appears nowhere in the save, though a definition was just added.
    EXPECT_EQ(saved(unmarked).find("\xDE\xF5\x55\xAA"), std::string::npos);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DatabaseFile, MemoryAndStreamLoadTheSameAndSavingAgainGivesTheSameBytes) {
    XrefDatabase db;
    // Five files with 300 occurrences each; both readers must give the same content, and saving
    // what was read must give the same bytes, so no field is lost or reordered.
    fillScanned(db, 5, 300);
    std::string bytes = saved(db);
    XrefDatabase fromMemory, fromStream;
    ASSERT_TRUE(loadBytes(fromMemory, bytes));
    ASSERT_TRUE(loadStream(fromStream, bytes));
    EXPECT_EQ(describe(fromMemory), describe(db));
    EXPECT_EQ(describe(fromStream), describe(db));
    EXPECT_EQ(saved(fromMemory), bytes);
    EXPECT_EQ(fromMemory.fileCount(), 5u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DatabaseFile, ValueListsOfMoreThan32KBComeBackWhole) {
    XrefDatabase db;
    addFile(db, "big.c", 77);
    // 10000 line starts three bytes apart and 10000 references to one identifier make both value
    // lists long.
    for (std::uint32_t l = 0; l < 10000; ++l) {
        db.files.entry(0)->addLineStart(l, l * 3);
        db.addOccurrence("everywhere", l);
    }
    // A reserved value with its high bits set shows through describe() whether the field comes
    // back with all its bits.
    db.files.entry(0)->reserved = 0xDEADBEEF;
    std::string bytes = saved(db);
    XrefDatabase back;
    ASSERT_TRUE(loadBytes(back, bytes));
    EXPECT_EQ(back.entry(0)->occurrences.getCount(), 10000u);
    EXPECT_EQ(back.files.entry(0)->lineStarts.getCount(), 10000u);
    EXPECT_EQ(describe(back), describe(db));
    EXPECT_EQ(saved(back), bytes);
}

TEST_F(DatabaseFile, ADatabaseBeyondTheCompactLayoutRoundTripsThroughTheWideOne) {
    XrefDatabase db;
    fillScanned(db, 3, 50);
    addFile(db, std::string(300, 'p') + ".c", 5000000000); // a stamp past 32 bits
    db.files.entry(3)->addLineStart(0, 4000000000u);
    db.addOccurrence(std::string(1000, 'L'), 70000); // a line past 16 bits, a name of any length
    db.addOccurrence("id1", 123456, true);
    db.commitAll();
    EXPECT_FALSE(fitsCompactLayout(db));
    std::string bytes = saved(db);
    EXPECT_EQ(bytes.substr(0, 35), "C XReference Data File Version 2.0 ");
    // Bytes 37 to 44 point at the definition section.
    std::uint64_t at = 0;
    // Joined from byte 44 down to byte 37, so byte 37 is the lowest: a little-endian 64-bit offset
    // of the section's signature.
    for (int i = 7; i >= 0; --i)
        at = at << 8 | static_cast<unsigned char>(bytes[37 + static_cast<std::size_t>(i)]);
    EXPECT_EQ(bytes.substr(at, 4), "\xDE\xF5\x55\xAA");
    XrefDatabase fromMemory, fromStream;
    ASSERT_TRUE(loadBytes(fromMemory, bytes));
    ASSERT_TRUE(loadStream(fromStream, bytes));
    EXPECT_EQ(describe(fromMemory), describe(db));
    EXPECT_EQ(describe(fromStream), describe(db));
    EXPECT_EQ(saved(fromMemory), bytes);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DatabaseFile, EachFieldBeyondSixteenBitsSelectsTheWideLayout) {
    struct Case {
        const char* what;
        void (*grow)(XrefDatabase&);
    };
    // Each case passes a limit by one: 65536 identifiers, references, line starts or files, a line
    // number of 65536, or a stamp one below the smallest 32-bit signed value.
    const Case cases[] = {
        {"identifiers",
         [](XrefDatabase& db) {
             for (int i = 0; i < 65536; ++i)
                 db.addOccurrence("n" + std::to_string(i), 1);
         }},
        {"references",
         [](XrefDatabase& db) {
             for (int i = 0; i < 65536; ++i)
                 db.addOccurrence("often", 1);
         }},
        {"line starts",
         [](XrefDatabase& db) {
             for (std::uint32_t l = 0; l < 65536; ++l)
                 db.files.entry(0)->addLineStart(l, l);
         }},
        {"files",
         [](XrefDatabase& db) {
             // 65536 files share one name; only their count matters here.
             for (int f = 0; f < 65536; ++f)
                 addFile(db, "f.c", 1);
             db.addOccurrence("last", 0);
         }},
        {"line", [](XrefDatabase& db) { db.addOccurrence("deep", 65536); }},
        {"stamp", [](XrefDatabase& db) { db.files.entry(0)->timeStamp = -2147483649LL; }},
    };
    for (const Case& c : cases) {
        XrefDatabase db;
        fillExample(db);
        // The example fits the compact layout, so only each case's growth can change the layout.
        EXPECT_TRUE(fitsCompactLayout(db)) << c.what;
        c.grow(db);
        db.commitAll();
        EXPECT_FALSE(fitsCompactLayout(db)) << c.what;
        std::string bytes = saved(db);
        EXPECT_EQ(bytes.substr(0, 35), "C XReference Data File Version 2.0 ") << c.what;
        XrefDatabase back;
        ASSERT_TRUE(loadBytes(back, bytes)) << c.what;
        EXPECT_EQ(describe(back), describe(db)) << c.what;
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(DatabaseFile, EachDamageGivesTheMessageOfItsCheckAndKeepsWhatCameBefore) {
    struct Case {
        std::size_t offset;
        int value;
        const char* message;
        LoadFault fault;
        std::uint32_t filesKept;
    };
    using enum LoadFault;
    // Offsets index markedExampleBytes: the 54-byte prologue, 6 bytes at 54, the file section's
    // signature at 60, the file's value list at 87, the token record at 102 and its list at 109;
    // after the 120 record bytes come the section's signature and its four-byte fields at 124,
    // 128, 132, 136 and 140.
    const Case cases[] = {
        {0, 'D', "Fail Token Collection Header!", header, 0},
        {34, 'x', "Fail Token Collection Header!", header, 0},
        {52, 0, "Fail Token Collection Signature!", collectionSignature, 0},
        {54, 0xFF, "Fail Token Collection Signature!", collectionSignature, 0}, // more offsets than bytes
        {60, 0, "Fail FileName Signature!", fileSection, 0},
        {87, 0, "Fail Token Signature!", lineStarts, 1},    // the file's value list
        {88, 0xFF, "Fail Token Signature!", lineStarts, 1}, // more line starts than the file holds
        {102, 0, "Fail Token Signature!", tokenRecord, 1},  // the token record
        {109, 0, "Fail Token Signature!", references, 1},   // the token's value list
        {110, 0xFF, "Fail Token Signature!", references, 1},
        {114, 9, "Fail Token Signature!", references, 1}, // a reference to a file that is not there
        // The definition section after the records: the identifiers stay, unmarked.
        {124, 2, "Fail Token Signature!", definitions, 1}, // more identifiers than the database has
        {128, 2, "Fail Token Signature!", definitions, 1}, // more marks than the bytes hold
        {132, 1, "Fail Token Signature!", definitions, 1}, // an identifier that is not there
        {136, 1, "Fail Token Signature!", definitions, 1}, // a first mark that is not the first
        {140, 2, "Fail Token Signature!", definitions, 1}, // a place past the identifier's references
    };
    for (const Case& c : cases) {
        std::string bytes = markedExampleBytes;
        bytes[c.offset] = static_cast<char>(c.value);
        // Both readers get each damaged image and must agree on the message, the fault and what
        // they keep.
        for (bool stream : {false, true}) {
            messages.clear();
            XrefDatabase db;
            EXPECT_FALSE(stream ? loadStream(db, bytes) : loadBytes(db, bytes)) << c.offset;
            EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.offset;
            EXPECT_EQ(lastFailure->fault, c.fault) << c.offset;
            // Damage up to the file's value list keeps no file; damage after the file record keeps
            // the one file.
            EXPECT_EQ(db.fileCount(), c.filesKept) << c.offset;
            // The identifier is kept only when the damage lies in the definition section, after
            // every record was read; there it stays unmarked.
            EXPECT_EQ(db.identifierCount(), c.fault == definitions ? 1u : 0u) << c.offset;
            EXPECT_FALSE(db.definitionsKnown);
        }
    }
    // Other bytes after the records (a file padded by a block copy) are left alone, as before.
    for (const std::string& tail : {std::string("\x1A\x1A\x1A\x1A\x1A"), std::string("\xDE\xF5")}) {
        XrefDatabase db;
        EXPECT_TRUE(loadBytes(db, exampleBytes + tail));
        // The second tail is only half of the section's 4-byte signature and, like the padding,
        // counts as no section.
        EXPECT_FALSE(db.definitionsKnown);
        EXPECT_EQ(db.identifierCount(), 1u);
    }
}

// A line-start step near 2^63 once overflowed the running offset (found by the wide layout's fuzzer).
TEST_F(DatabaseFile, AHugeLineStartStepIsDamageNotAnOverflow) {
    XrefDatabase db;
    fillExample(db);
    db.addOccurrence("far", 100000);
    std::string bytes = saved(db);
    // The file's line starts {10, 20, 30}: EF, count 3, 3 bytes, three steps of 10 (zigzag 20).
    std::size_t list = bytes.find("src/parser.c") + 13 + 8 + 4;
    ASSERT_EQ(bytes.substr(list, 6), bytesOf({0xEF, 3, 3, 0x14, 0x14, 0x14}));
    // Now two starts: 10, then a step of 2^63 - 1.
    bytes.replace(list, 6,
                  bytesOf({0xEF, 2, 11, 0x14, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}));
    for (bool stream : {false, true}) {
        messages.clear();
        XrefDatabase back;
        EXPECT_FALSE(stream ? loadStream(back, bytes) : loadBytes(back, bytes));
        EXPECT_EQ(messages, std::vector<std::string>{"Fail Token Signature!"});
        EXPECT_EQ(lastFailure->fault, LoadFault::lineStarts);
    }
}

TEST_F(DatabaseFile, IdentifiersOutOfOrderAreDamage) {
    XrefDatabase db;
    fillExample(db);
    db.addOccurrence("countz", 1);
    std::string bytes = saved(db);
    bytes[bytes.rfind("countz") + 5] = '\0'; // the second name now equals the first
    bytes[bytes.rfind("count")] = 'c';
    XrefDatabase back;
    messages.clear();
    EXPECT_FALSE(loadBytes(back, bytes));
    EXPECT_EQ(messages, std::vector<std::string>{"Fail Token Signature!"});
    EXPECT_EQ(lastFailure->fault, LoadFault::nameOrder);
    // The first "count" stays; the equal name after it fails the check that each name sorts after
    // the one before.
    EXPECT_EQ(back.identifierCount(), 1u);
}

TEST_F(DatabaseFile, TruncationAtEveryByteEndsWithOneDamageMessage) {
    XrefDatabase wide;
    fillExample(wide);
    wide.addOccurrence("far", 100000, true);
    for (const std::string& whole : {exampleBytes, markedExampleBytes, saved(wide)}) {
        for (std::size_t length = 0; length < whole.size(); ++length) {
            messages.clear();
            XrefDatabase db;
            // A length from 120 to 123 ends inside the 4-byte signature after the records, which
            // reads as a file without the section.
            if (whole == markedExampleBytes && length >= exampleBytes.size() &&
                length < exampleBytes.size() + 4) {
                // Cut before the section's signature is whole: a database without marks.
                EXPECT_TRUE(loadBytes(db, whole.substr(0, length)));
                EXPECT_FALSE(db.definitionsKnown);
                continue;
            }
            // Every other cut, down to the empty string at length 0, must fail with exactly one
            // damage message.
            EXPECT_FALSE(loadBytes(db, whole.substr(0, length))) << length;
            ASSERT_EQ(messages.size(), 1u) << length;
            EXPECT_TRUE(damageMessages.count(messages[0])) << messages[0];
        }
    }
}

TEST_F(DatabaseFile, RandomByteFlipsNeverCrashTheReaders) {
    XrefDatabase compact, wide;
    fillScanned(compact, 3, 40);
    fillScanned(wide, 3, 40);
    wide.addOccurrence("far", 100000);
    std::mt19937 random(5);
    for (const std::string& whole : {saved(compact), saved(wide)}) {
        // 1500 rounds of one to three flipped bytes for each layout, from a seeded generator so
        // the images repeat from run to run.
        for (int round = 0; round < 1500; ++round) {
            std::string bytes = whole;
            for (int flips = 1 + static_cast<int>(random() % 3); flips > 0; --flips)
                bytes[random() % bytes.size()] ^= static_cast<char>(1 + random() % 255);
            messages.clear();
            XrefDatabase db;
            // A flip no check can see may load without failure; when the load fails it must give
            // exactly one damage message.
            if (!loadBytes(db, bytes)) {
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_TRUE(damageMessages.count(messages[0])) << messages[0];
            }
            std::uint32_t index;
            db.search("id1", index); // whatever was kept is usable
            // Every tenth image is also written to disk and given to the file readers, which must
            // only return.
            if (round % 10 == 0) {
                std::string path = writeFile("flipped.brv", bytes);
                findIdentifier(path, "id1");
                findIdentifier(path, "far");
                forEachIdentifierName(
                    path, 2, [](std::string_view) { return true; }, [](std::string_view) {});
            }
        }
    }
}

TEST_F(DatabaseFile, TheNameWalkGivesEveryNameInOrderFromEitherLayoutAndStopsAtDamage) {
    XrefDatabase compact, wide;
    fillScanned(compact, 3, 40);
    fillScanned(wide, 3, 40);
    wide.addOccurrence("far", 100000);
    // Saved without definition marks: the walk reads the records, and a cut in the section after them
    // would damage nothing it reads.
    compact.definitionsKnown = wide.definitionsKnown = false;
    for (auto* db : {&compact, &wide}) {
        const std::string whole = saved(*db);
        const Walk all = walkNames(whole);
        EXPECT_FALSE(all.failure);
        EXPECT_EQ(all.names, namesOf(*db));
        // Cut anywhere, the walk names what came before the cut and says which check failed.
        for (std::size_t length = 0; length < whole.size(); length += 7) {
            const Walk cut = walkNames(whole.substr(0, length));
            ASSERT_TRUE(cut.failure) << length;
            EXPECT_TRUE(damageMessages.count(cut.failure->message)) << length << ": " << cut.failure->message;
            ASSERT_LE(cut.names.size(), all.names.size());
            // The names delivered before the cut are a prefix of the full list: nothing out of
            // order and nothing past the damage.
            EXPECT_TRUE(std::equal(cut.names.begin(), cut.names.end(), all.names.begin())) << length;
        }
    }
    // A missing file gives the open failure rather than a damage message.
    EXPECT_EQ(walkNames("", (dir / "absent.brv").string()).failure->message, "Unable to Open the file.");
}

TEST_F(DatabaseFile, TheNameWalkReadsSharesOnThreadsAndKeepsTheirOrder) {
    // Three shares of the token records.
    XrefDatabase db;
    addFile(db, "names.c", 1);
    std::vector<std::string> names;
    for (int i = 0; i < 40000; ++i) {
        char name[8];
        // Zero padding to five digits makes string order equal number order, so names is already
        // in the database's order: n00000 to n39999.
        std::snprintf(name, sizeof name, "n%05d", i);
        names.emplace_back(name);
        db.addOccurrence(name, static_cast<std::uint32_t>(i % 100));
    }
    const std::string whole = saved(db);
    EXPECT_EQ(walkNames(whole).names, names);

    std::vector<std::string> sevens;
    std::copy_if(names.begin(), names.end(), std::back_inserter(sevens),
                 [](const std::string& name) { return name.back() == '7'; });
    // The keep filter decides which names reach the callback; those that pass arrive in the same
    // order.
    EXPECT_EQ(walkNames(whole, {}, [](std::string_view name) { return name.back() == '7'; }).names, sevens);

    // The first name of the second share equal to the last of the first; a cut in the third share.
    std::string unordered = whole;
    // Byte 5 of "n16384" is its last digit; setting it to '3' gives "n16383", equal to the name
    // before it.
    unordered[unordered.rfind("n16384") + 5] = '3';
    const Walk disorder = walkNames(unordered);
    ASSERT_TRUE(disorder.failure);
    EXPECT_EQ(disorder.failure->fault, LoadFault::nameOrder);
    // The walk delivers the 16384 names before the disorder and reports nameOrder for the record
    // that breaks it.
    EXPECT_EQ(disorder.names, std::vector<std::string>(names.begin(), names.begin() + 16384));
    // The cut ends just before the characters of "n35000", so that record is incomplete while the
    // 35000 names before it are delivered.
    const Walk cut = walkNames(whole.substr(0, whole.rfind("n35000")));
    ASSERT_TRUE(cut.failure);
    EXPECT_EQ(cut.failure->fault, LoadFault::tokenRecord);
    EXPECT_EQ(cut.names, std::vector<std::string>(names.begin(), names.begin() + 35000));
}

TEST_F(DatabaseFile, FindIdentifierReadsOneIdentifierFromEitherLayout) {
    XrefDatabase unmarked, compact, wide;
    fillExample(unmarked);
    for (auto* db : {&compact, &wide}) {
        fillExample(*db);
        db->addOccurrence("other", 1, true);
        db->addOccurrence("count", 9, true);
    }
    addFile(wide, "lib/other.c", 5);
    wide.addOccurrence("count", 90000, true);
    for (auto* db : {&unmarked, &compact, &wide}) {
        std::string path = writeFile("found.brv", saved(*db));
        IdentifierLookup found = findIdentifier(path, "count");
        ASSERT_FALSE(found.failure);
        ASSERT_TRUE(found.places);
        // Only databases saved with marks report definitions as known.
        EXPECT_EQ(found.definitionsKnown, db != &unmarked);
        std::vector<std::string> listed;
        for (const auto& place : *found.places)
            listed.push_back(place.fileName + ":" + std::to_string(place.line) +
                             (place.definition ? "*" : ""));
        std::vector<std::string> expected = {"src/parser.c:2", "src/parser.c:7"};
        if (db != &unmarked) expected.push_back("src/parser.c:9*");
        if (db == &wide) expected.push_back("lib/other.c:90000*");
        EXPECT_EQ(listed, expected);
        // "cou" is a prefix of count, "counts" extends it, "a" sorts before every name and "z"
        // after, so each probes a different edge of the search; none gives places or a failure.
        for (const char* absent : {"cou", "counts", "a", "z"}) {
            IdentifierLookup missing = findIdentifier(path, absent);
            EXPECT_FALSE(missing.failure);
            EXPECT_FALSE(missing.places) << absent;
        }
    }
    EXPECT_TRUE(messages.empty());
    std::string absent = (dir / "absent.brv").string();
    IdentifierLookup lookup = findIdentifier(absent, "count");
    ASSERT_TRUE(lookup.failure);
    XrefDatabase db;
    auto load = loadDatabaseFile(db, absent);
    ASSERT_TRUE(load);
    // The lookup and the load report a missing file alike: the message, the path as given and
    // ENOENT.
    for (const LoadFailure& failure : {*lookup.failure, *load}) {
        EXPECT_EQ(failure.message, "Unable to Open the file.");
        EXPECT_EQ(failure.path, absent);
        EXPECT_EQ(failure.systemError, ENOENT);
    }
}

// Before, a FIFO named as a database blocked in open, /dev/zero was read until memory ran out, and a
// database piped in (-x /dev/stdin) failed its header check.
TEST_F(DatabaseFile, ADatabaseIsReadFromAPipeAndNeverFromADevice) {
    XrefDatabase example;
    fillExample(example);
    const std::string bytes = saved(example);
    // A pipe fed by another thread, named as a shell's process substitution names it.
    auto piped = [&](auto use) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        std::thread writer([&] {
            EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
            ::close(fds[1]);
        });
        // "/dev/fd/" with the read end's descriptor names the pipe as a path.
        use("/dev/fd/" + std::to_string(fds[0]));
        writer.join();
        ::close(fds[0]);
    };
    piped([&](const std::string& path) {
        XrefDatabase db;
        EXPECT_FALSE(loadDatabaseFile(db, path));
        // Saving what was read gives the original bytes, so every byte arrived through the pipe.
        EXPECT_EQ(saved(db), bytes);
    });
    piped([&](const std::string& path) {
        IdentifierLookup found = findIdentifier(path, "count");
        EXPECT_FALSE(found.failure);
        ASSERT_TRUE(found.places);
        EXPECT_EQ(found.places->size(), 2u);
    });

    fs::create_directories(dir / "sub.brv");
    std::string fifo = (dir / "idle.brv").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string message;
        int cause;
    };
    // A device is refused with os::notRegularFile and a directory with EISDIR, both as open
    // failures; the idle FIFO yields no bytes, so its header check fails with no system error.
    const Case cases[] = {
        {"/dev/zero", "Unable to Open the file.", os::notRegularFile},
        {(dir / "sub.brv").string(), "Unable to Open the file.", EISDIR},
        // No one writes to it: it reads as empty.
        {fifo, "Fail Token Collection Header!", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        XrefDatabase db;
        for (const auto& failure : {loadDatabaseFile(db, c.path), findIdentifier(c.path, "count").failure}) {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->message, c.message);
            EXPECT_EQ(failure->path, c.path);
            EXPECT_EQ(failure->systemError, c.cause);
        }
    }
}

TEST_F(DatabaseFile, ADatabaseIsKnownByItsHeader) {
    XrefDatabase compact, wide;
    fillExample(compact);
    fillExample(wide);
    wide.addOccurrence("count", 90000);
    std::string compactPath = writeFile("compact.brv", saved(compact));
    fs::create_symlink(compactPath, dir / "link.brv");
    fs::create_directories(dir / "sub.brv");
    ASSERT_EQ(::mkfifo((dir / "fifo.brv").c_str(), 0600), 0);
    // A file is known by its 35-byte header text: the 35-byte prefix passes and the 34-byte one
    // fails, a link passes as its target does, and a source file, an empty file, a missing path, a
    // directory, a FIFO and a device fail.
    const std::pair<std::string, bool> cases[] = {
        {compactPath, true},
        {writeFile("wide.brv", saved(wide)), true},
        {(dir / "link.brv").string(), true},
        {writeFile("header-only.brv", saved(compact).substr(0, 35)), true},
        {writeFile("short.brv", saved(compact).substr(0, 34)), false},
        {writeFile("main.c", "int main(void) { return 0; }\n"), false},
        {writeFile("empty.brv", ""), false},
        {(dir / "missing.brv").string(), false},
        {(dir / "sub.brv").string(), false},
        {(dir / "fifo.brv").string(), false},
        {"/dev/zero", false},
    };
    for (const auto& [path, isDatabase] : cases)
        EXPECT_EQ(isDatabaseFile(path), isDatabase) << path;
}

TEST_F(DatabaseFile, AFailedWriteKeepsTheOldFileAndSaysSo) {
    // Before, a failed write went unreported and left a cut-off file in place of the old one.
    XrefDatabase db;
    fillScanned(db, 4, 100);
    std::string path = writeFile("kept.brv", "old content");
    // The option passed to each save is raised by one every round until a save succeeds, which
    // ends the loop.
    int failingWrite = 1;
    for (;; ++failingWrite) {
        messages.clear();
        auto failure = saveDatabaseFile(db, path, {failingWrite});
        if (!failure) break;
        EXPECT_EQ(failure->message, "Unable to Save the file");
        EXPECT_EQ(failure->path, path);
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old content");
        // The directory holds only the kept file, so a failed save leaves nothing else behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
    // More than ten failing rounds passed before a save succeeded.
    EXPECT_GT(failingWrite, 10);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), saved(db));
    auto failure = saveDatabaseFile(db, (dir / "no/such/dir.brv").string());
    ASSERT_TRUE(failure);
    // A missing directory makes the save fail with ENOENT.
    EXPECT_EQ(failure->systemError, ENOENT);
}

TEST_F(DatabaseFile, ANewerSourceFileIsNamedInAWarningAndTheLoadGoesOn) {
    std::string source = writeFile("main.c", "int x;\n");
    timeval times[2] = {{2000000, 0}, {2000000, 0}};
    // Both access and modification times are set to 2000000 seconds.
    ASSERT_EQ(::utimes(source.c_str(), times), 0);
    // A stamp equal to the file's time gives no warning; one second older gives the warning naming
    // the file, and the load succeeds either way.
    for (std::int64_t stamp : {std::int64_t{2000000}, std::int64_t{1999999}}) {
        XrefDatabase db;
        addFile(db, source, stamp);
        db.addOccurrence("x", 0);
        std::string bytes = saved(db);
        messages.clear();
        XrefDatabase back;
        EXPECT_TRUE(loadBytes(back, bytes));
        if (stamp == 2000000)
            EXPECT_TRUE(messages.empty());
        else
            EXPECT_EQ(messages, std::vector<std::string>{
                                    "\3The disk file \"" + source +
                                    "\" is newer.\n\3You might want to rebuild this XRef DataBase."});
        EXPECT_EQ(back.identifierCount(), 1u);
    }
}

// Databases in the wide layout: the bundled examples (made wide by a stamp past 32 bits, as a file from
// far in the future would; another stamp is older than its file) and one of more identifiers than the
// compact layout holds.
std::vector<std::pair<std::string, std::string>> wideDatabases() {
    std::vector<std::pair<std::string, std::string>> made;
    XrefDatabase examples;
    std::vector<std::string> names;
    for (const char* name : {"main.c", "inventory.c", "inventory.h", "report.c", "report.h"})
        names.push_back(std::string(BREVANT_EXAMPLES) + "/" + name);
    // Scanning the five bundled example files must report nothing.
    EXPECT_TRUE(scanSourceFiles(examples, names, 2).empty());
    // A stamp of 2^40 forces the wide layout; the stamp of 1 on the next file is older than that
    // file on disk, so loads warn about it.
    examples.files.entry(1)->timeStamp = std::int64_t{1} << 40;
    examples.files.entry(2)->timeStamp = 1;
    made.emplace_back("examples", saved(examples));

    XrefDatabase many;
    for (int f = 0; f < 4; ++f) {
        addFile(many, "gen/part" + std::to_string(f) + ".c", 1000 + f);
        for (std::uint32_t l = 0; l < 300; ++l)
            many.files.entry(static_cast<std::uint32_t>(f))->addLineStart(l, 40 * l);
        // Each file takes every third i from f up; i * 7919 % 100003 scatters the names so no file
        // adds them in order, and the product, near 5.5e8 at most, stays within int.
        for (int i = f; i < 70000; i += 3)
            many.addOccurrence("name_" + std::to_string(i * 7919 % 100003), static_cast<std::uint32_t>(i % 300));
        many.commitScan();
    }
    EXPECT_GT(many.identifierCount(), 65535u);
    made.emplace_back("70000 identifiers", saved(many));
    for (const auto& [what, bytes] : made)
        EXPECT_EQ(bytes.substr(0, 35), "C XReference Data File Version 2.0 ") << what;
    return made;
}

TEST_F(DatabaseFile, ADatabaseReadInPlaceHoldsWhatAWholeLoadHolds) {
    for (const auto& [what, bytes] : wideDatabases()) {
        std::string path = writeFile("wide.brv", bytes);
        XrefDatabase whole, inPlace;
        ASSERT_TRUE(noted(loadDatabaseFile(whole, path, {this, &memory}))) << what;
        std::vector<std::string> wholeMessages = std::exchange(messages, {});
        percents.clear();
        ASSERT_TRUE(openInPlace(inPlace, path)) << what;
        // The same warnings of newer files; percentages of the file records read.
        EXPECT_EQ(messages, wholeMessages) << what;
        EXPECT_EQ(percents.front(), 0) << what;
        messages.clear();
        ASSERT_EQ(inPlace.identifierCount(), whole.identifierCount()) << what;
        ASSERT_EQ(inPlace.fileCount(), whole.fileCount()) << what;
        for (std::uint32_t k = 0; k < whole.fileCount(); ++k) {
            const SourceFileEntry& a = *whole.files.entry(k);
            const SourceFileEntry& b = *inPlace.files.entry(k);
            EXPECT_STREQ(a.name, b.name);
            EXPECT_EQ(a.timeStamp, b.timeStamp);
            EXPECT_EQ(a.lineStarts.getCount(), b.lineStarts.getCount());
        }
        // Identifiers one by one in a scattered order, and searches for present and absent names.
        const std::uint32_t n = whole.identifierCount();
        // Stepping by 7919 modulo n visits up to 3000 identifiers in a scattered order rather than
        // as stored.
        for (std::uint32_t step = 0, i = 0; step < std::min(n, 3000u); ++step, i = (i + 7919) % n) {
            const TokenEntry& a = *whole.entry(i);
            const TokenEntry& b = *inPlace.entry(i);
            ASSERT_STREQ(a.name, b.name) << what << " " << i;
            ASSERT_EQ(a.occurrences.getCount(), b.occurrences.getCount());
            for (std::uint32_t r = 0; r < a.occurrences.getCount(); ++r)
                EXPECT_EQ(a.occurrences.at(r), b.occurrences.at(r));
            // For each visited name: the name itself, the name with '~' added, and its first
            // character alone; both databases must give the same result and index.
            for (const std::string& name : {std::string(a.name), std::string(a.name) + "~", std::string(a.name, 1)}) {
                std::uint32_t expected = 0, found = 0;
                EXPECT_EQ(whole.search(name, expected), inPlace.search(name, found)) << name;
                EXPECT_EQ(expected, found) << name;
            }
        }
        EXPECT_EQ(describe(inPlace), describe(whole)) << what;
        // Saving the in-place database gives back the file's exact bytes.
        EXPECT_EQ(saved(inPlace), bytes) << what;
        EXPECT_FALSE(inPlace.takeLateFailure());

        // Saved at once, it reads what it has not read yet and writes the same bytes.
        XrefDatabase resaved;
        // A fresh in-place open saved at once must read its unread records during the save to
        // write the same bytes.
        ASSERT_TRUE(openInPlace(resaved, path));
        std::string copy = (dir / "copy.brv").string();
        ASSERT_FALSE(saveDatabaseFile(resaved, copy));
        std::ifstream in(copy, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes) << what;
        if (what == "examples") {
            // Only the examples hold a file stamped older than its disk file, so only they end
            // with that one warning.
            EXPECT_EQ(messages, std::vector<std::string>{newerFileWarning(*whole.files.entry(2))});
        }
        messages.clear();
    }
}

TEST_F(DatabaseFile, DefinitionMarksReadInPlaceAreThoseOfAWholeLoadDamagedOrNot) {
    XrefDatabase wide;
    fillScanned(wide, 3, 40);
    wide.addOccurrence("far", 100000, true);
    const std::string whole = saved(wide);
    // Joined from byte 44 down, as in the round-trip test: the little-endian offset of the
    // section.
    std::uint64_t section = 0;
    for (int i = 7; i >= 0; --i)
        section = section << 8 | static_cast<unsigned char>(whole[37 + static_cast<std::size_t>(i)]);
    ASSERT_EQ(whole.substr(section, 4), "\xDE\xF5\x55\xAA");
    const std::size_t table = section + 20;
    // Only the low byte of the count at section + 4 is used; 12-byte entries start 20 bytes into
    // the section and the places follow them.
    std::uint64_t marked = static_cast<unsigned char>(whole[section + 4]);
    const std::size_t places = table + 12 * marked;
    struct Case {
        const char* what;
        std::size_t offset; // of the byte set to 0x7F; 0 for none
        bool known;
        std::size_t told;
    };
    const Case cases[] = {
        {"intact", 0, true, 0},
        {"the table", table + 3, false, 1},        // an identifier past the last: no mark is known
        {"one mark", places + 3 * 4 + 1, true, 1}, // a place past its references: that identifier unmarked
    };
    for (const Case& c : cases) {
        std::string bytes = whole;
        if (c.offset != 0) bytes[c.offset] = '\x7F';
        std::string path = writeFile("marks.brv", bytes);
        messages.clear();
        XrefDatabase loaded, inPlace;
        // A whole load fails exactly in the damaged cases.
        EXPECT_EQ(noted(loadDatabaseFile(loaded, path)), c.told == 0) << c.what;
        ASSERT_TRUE(openInPlace(inPlace, path)) << c.what;
        EXPECT_EQ(inPlace.definitionsKnown, c.known) << c.what;
        EXPECT_EQ(readEverything(inPlace).size(), c.told) << c.what;
        EXPECT_EQ(inPlace.identifierCount(), wide.identifierCount()) << c.what;
        // Damaged or not, the in-place database describes the same as the whole load of the same
        // file.
        EXPECT_EQ(describe(inPlace), describe(loaded)) << c.what;
        if (c.told == 0) {
            EXPECT_EQ(describe(inPlace), describe(wide));
        }
    }
    // A wide file without the section: the definitions are unknown, which is no damage.
    wide.definitionsKnown = false;
    XrefDatabase inPlace;
    ASSERT_TRUE(openInPlace(inPlace, writeFile("unmarked.brv", saved(wide))));
    EXPECT_FALSE(inPlace.definitionsKnown);
    // Nothing is told: a missing section is no damage.
    EXPECT_TRUE(readEverything(inPlace).empty());
}

TEST_F(DatabaseFile, SourcesAddedToADatabaseReadInPlaceGoWhereTheyWouldInAWholeLoad) {
    std::string source = writeFile("added.c", "int count; int zzz_new(void) { return count; }\n");
    std::string path = writeFile("wide.brv", wideDatabases().front().second);
    XrefDatabase whole, inPlace;
    ASSERT_FALSE(loadDatabaseFile(whole, path));
    ASSERT_TRUE(openInPlace(inPlace, path));
    // Reading entry 3 first leaves the in-place database partly read when the scan adds its
    // identifiers.
    inPlace.entry(3); // read before the scan
    for (XrefDatabase* db : {&whole, &inPlace})
        ASSERT_FALSE(scanSourceFile(*db, source));
    EXPECT_EQ(describe(inPlace), describe(whole));
    EXPECT_EQ(saved(inPlace), saved(whole));
}

TEST_F(DatabaseFile, DamageReadInPlaceEndsTheIdentifiersBeforeItAndIsToldOnce) {
    XrefDatabase db;
    fillScanned(db, 3, 40);
    db.addOccurrence("far", 100000);
    db.commitAll();
    std::string bytes = saved(db);
    const std::uint32_t n = db.identifierCount();
    const std::uint32_t damaged = n / 2;
    const std::string name = db.entry(damaged)->name;
    // A record starts with 0xFE, its name and a zero byte, as in exampleBytes; replacing the 0xFE
    // of the middle record damages only that record.
    bytes[bytes.find(std::string(1, '\xFE') + name + '\0')] = 'x'; // the record's signature
    std::string path = writeFile("damaged.brv", bytes);

    XrefDatabase inPlace;
    ASSERT_TRUE(openInPlace(inPlace, path)); // the damaged record is not read at once
    // The open reads the counts only; the damaged record is not met yet, so the full count is
    // reported.
    EXPECT_EQ(inPlace.identifierCount(), n);
    // Reading a record also reads where the one before it ends: the damaged one is met from the next.
    EXPECT_STREQ(inPlace.entry(damaged + 2)->name, db.entry(damaged + 2)->name);
    EXPECT_STREQ(inPlace.entry(0)->name, db.entry(0)->name);
    // Reads on either side of the damage succeed without any failure being held.
    EXPECT_FALSE(inPlace.takeLateFailure());
    const TokenEntry* entry = inPlace.entry(damaged);
    EXPECT_STREQ(entry->name, "");
    EXPECT_EQ(entry->occurrences.getCount(), 0u);
    // Meeting the damage ends the database at the record before it: the count drops to n / 2 and
    // the entry comes back empty.
    EXPECT_EQ(inPlace.identifierCount(), damaged);
    auto failure = inPlace.takeLateFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "Fail Token Signature!");
    EXPECT_EQ(failure->fault, LoadFault::tokenRecord);
    EXPECT_EQ(failure->path, path);
    // The failure is held once; a second take finds nothing.
    EXPECT_FALSE(inPlace.takeLateFailure());

    // What is left is what a whole load keeps.
    XrefDatabase whole;
    EXPECT_TRUE(loadDatabaseFile(whole, path));
    // A whole load of the same damaged file keeps exactly the identifiers before the damage too.
    EXPECT_EQ(describe(inPlace), describe(whole));
}

TEST_F(DatabaseFile, ATruncatedDatabaseReadInPlaceKeepsWhatAWholeLoadKeeps) {
    XrefDatabase wide;
    fillScanned(wide, 2, 12);
    wide.addOccurrence("far", 100000);
    std::string whole = saved(wide);
    // Every prefix of the wide image, from empty to one byte short.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        std::string path = writeFile("cut.brv", whole.substr(0, length));
        XrefDatabase loaded, inPlace;
        messages.clear();
        auto loadFailure = loadDatabaseFile(loaded, path);
        ASSERT_TRUE(loadFailure) << length;
        bool opened = openInPlace(inPlace, path);
        // Either the open fails and its one message is in messages, or it opens and the reads tell
        // exactly one damage.
        std::vector<std::string> told = opened ? readEverything(inPlace) : messages;
        ASSERT_EQ(told.size(), 1u) << length;
        EXPECT_TRUE(damageMessages.count(told[0])) << told[0];
        EXPECT_EQ(describe(inPlace), describe(loaded)) << length;
    }
}

TEST_F(DatabaseFile, MutatedOffsetsOfTheTokenTableAreDamageWhereTheyStand) {
    XrefDatabase wide;
    fillScanned(wide, 2, 12);
    wide.addOccurrence("far", 100000);
    wide.commitAll();
    const std::string whole = saved(wide);
    const std::size_t table = tokenTableOffset(whole);
    const std::uint32_t n = wide.identifierCount();
    auto offsetAt = [&](std::uint32_t i) {
        std::uint64_t v = 0;
        for (int b = 0; b < 8; ++b)
            v |= std::uint64_t{static_cast<unsigned char>(whole[table + 8 * i + static_cast<std::size_t>(b)])} << (8 * b);
        return v;
    };
    for (std::uint32_t i = 0; i < n; ++i) {
        // Six bad offsets for entry i: zero, one byte after or before its own, the next entry's
        // offset (the first's for the last), the file's size and all ones.
        for (std::uint64_t mutated : {std::uint64_t{0}, offsetAt(i) + 1, offsetAt(i) - 1, offsetAt((i + 1) % n),
                                      std::uint64_t{whole.size()}, ~std::uint64_t{0}}) {
            std::string bytes = whole;
            for (int b = 0; b < 8; ++b)
                bytes[table + 8 * i + static_cast<std::size_t>(b)] = static_cast<char>(mutated >> (8 * b));
            messages.clear();
            XrefDatabase inPlace;
            ASSERT_TRUE(openInPlace(inPlace, writeFile("mutated.brv", bytes)));
            std::vector<std::string> told = readEverything(inPlace);
            // Any bad offset ends the database at entry i, keeping the i identifiers before it.
            EXPECT_EQ(inPlace.identifierCount(), i) << i << " " << mutated;
            ASSERT_FALSE(told.empty()) << i << " " << mutated;
            EXPECT_TRUE(damageMessages.count(told[0])) << told[0];
        }
    }
}

TEST_F(DatabaseFile, RandomByteFlipsNeverCrashADatabaseReadInPlace) {
    XrefDatabase wide;
    fillScanned(wide, 3, 40);
    wide.addOccurrence("far", 100000);
    const std::string whole = saved(wide);
    std::mt19937 random(8);
    for (int round = 0; round < 600; ++round) {
        std::string bytes = whole;
        for (int flips = 1 + static_cast<int>(random() % 3); flips > 0; --flips)
            bytes[random() % bytes.size()] ^= static_cast<char>(1 + random() % 255);
        messages.clear();
        XrefDatabase inPlace, loaded;
        std::string path = writeFile("flipped.brv", bytes);
        bool opened = openInPlace(inPlace, path);
        std::vector<std::string> told = opened ? readEverything(inPlace) : messages;
        for (const std::string& message : told)
            EXPECT_TRUE(damageMessages.count(message)) << message;
        loadDatabaseFile(loaded, path);
        // When both reads kept the same number of identifiers, they must hold the same content.
        if (inPlace.identifierCount() == loaded.identifierCount()) {
            EXPECT_EQ(describe(inPlace), describe(loaded));
        }
        // An in-place database that lost identifiers must have told at least one failure.
        if (opened && inPlace.identifierCount() < wide.identifierCount()) {
            EXPECT_FALSE(told.empty());
        }
    }
}

TEST_F(DatabaseFile, ADatabaseShortenedWhileReadInPlaceIsDamageNotACrash) {
    // Another program may shorten the file in place while the database reads it.
    XrefDatabase many;
    addFile(many, "big.c", std::int64_t{1} << 40); // a stamp that only the wide layout holds
    for (std::uint32_t l = 0; l < 20000; ++l) {
        many.files.entry(0)->addLineStart(l, l * 5);
        many.addOccurrence("name" + std::to_string(l), l);
    }
    std::string bytes = saved(many);
    ASSERT_EQ(bytes.substr(0, 35), "C XReference Data File Version 2.0 ");
    std::string path = writeFile("shrinks.brv", bytes);
    XrefDatabase inPlace;
    ASSERT_TRUE(openInPlace(inPlace, path));
    // The file is cut to a third after the open, so later reads reach past its new end.
    fs::resize_file(path, bytes.size() / 3);
    std::vector<std::string> told = readEverything(inPlace);
    ASSERT_FALSE(told.empty());
    for (const std::string& message : told)
        EXPECT_TRUE(damageMessages.count(message)) << message;
    // Reading stops at the damage, so some identifiers are lost.
    EXPECT_LT(inPlace.identifierCount(), many.identifierCount());
}

TEST_F(DatabaseFile, LoadStopsWhenMemoryRunsLowAndReportsProgressTenPointsApart) {
    XrefDatabase db;
    fillExample(db);
    db.addOccurrence("b", 1);
    db.addOccurrence("a", 1);
    std::string bytes = saved(db);

    XrefDatabase back;
    EXPECT_TRUE(loadBytes(back, bytes));
    // Progress reaches the observer as 0, 33 and 66, each report more than ten points past the one
    // before.
    EXPECT_EQ(percents, (std::vector<int>{0, 33, 66}));

    // With the gauge fixed at 7499 the load ends with "Out of Memory" after the file record was
    // read, keeping the one file.
    memory.fix(7499);
    XrefDatabase starved;
    messages.clear();
    EXPECT_FALSE(loadBytes(starved, bytes));
    EXPECT_EQ(messages, std::vector<std::string>{"Out of Memory"});
    EXPECT_EQ(starved.fileCount(), 1u);
}

// Stopped by its observer, a load ends between two records: what it read stays whole.
TEST_F(DatabaseFile, ObserverStopsTheLoadBetweenRecords) {
    XrefDatabase db;
    fillScanned(db, 200, 50);
    std::string bytes = saved(db);
    XrefDatabase whole;
    ASSERT_TRUE(loadBytes(whole, bytes));
    // asked is how many questions a whole load puts; the counter keeps counting across loads, so
    // it is reset before each stopped load.
    const int asked = questions;
    ASSERT_GE(asked, 3); // at least once in the files and once in the identifiers

    // Stopping at the first question keeps no file; stopping at the last leaves every file and
    // only part of the identifiers.
    for (int stopAt : {1, asked}) {
        SCOPED_TRACE(stopAt);
        questions = 0;
        stopAtQuestion = stopAt;
        messages.clear();
        XrefDatabase part;
        EXPECT_FALSE(loadBytes(part, bytes));
        ASSERT_TRUE(lastFailure);
        EXPECT_EQ(lastFailure->fault, LoadFault::stopped);
        if (stopAt == 1) {
            EXPECT_EQ(part.fileCount(), 0u);
        } else {
            EXPECT_EQ(part.fileCount(), whole.fileCount());
            ASSERT_GT(part.identifierCount(), 0u);
            ASSERT_LT(part.identifierCount(), whole.identifierCount());
            // Every identifier read has all its references.
            for (std::uint32_t i = 0; i < part.identifierCount(); ++i)
                EXPECT_EQ(part.entry(i)->occurrences.getCount(), whole.entry(i)->occurrences.getCount());
        }
    }
}

} // namespace
