// Tests of the database file: golden bytes, round trips through both layouts, damage and failing writes.
#include "xref/database_file.h"

#include <gtest/gtest.h>

#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::set<std::string> damageMessages = {"Fail Token Collection Header!",
                                              "Fail Token Collection Signature!", "Fail FileName Signature!",
                                              "Fail Token Signature!"};

std::string bytesOf(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

std::string prologue() {
    return std::string("C XReference Data File Version 1.0 ") + bytesOf({0x00, 0x1A}) +
           std::string(13, '\0') + bytesOf({0xEF, 0xEF, 0xAA, 0x55});
}

std::string saved(const XrefDatabase& db) {
    std::ostringstream out;
    EXPECT_TRUE(writeDatabase(db, out));
    return out.str();
}

// Every stored field of a database as text, to compare contents.
std::string describe(const XrefDatabase& db) {
    std::ostringstream out;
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
            out << " " << fileIndex(r) << "/" << line(r);
        out << "\n";
    }
    return out.str();
}

void addFile(XrefDatabase& db, const std::string& path, std::int64_t stamp) {
    db.addFile(path, stamp);
}

class DatabaseFile : public ::testing::Test, public LoadObserver {
protected:
    // The messages a screen would show: each failure, and the newer-file warnings.
    std::vector<std::string> messages;
    std::vector<int> percents;
    os::FreeMemoryGauge memory;
    fs::path dir = fs::temp_directory_path() / ("database_file_test_" + std::to_string(::getpid()));

    void SetUp() override {
        memory.fix(std::int64_t{1} << 30);
        memory.refresh();
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    void percentRead(int percent) override { percents.push_back(percent); }
    void newerSourceFile(const SourceFileEntry& file) override { messages.push_back(newerFileWarning(file)); }

    bool noted(const std::optional<LoadFailure>& failure) {
        lastFailure = failure;
        if (failure) messages.push_back(failure->message);
        return !failure;
    }
    std::optional<LoadFailure> lastFailure;
    bool loadBytes(XrefDatabase& db, const std::string& bytes) {
        return noted(readDatabase(db, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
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

    // Several files and identifiers as a scan leaves them.
    void fillScanned(XrefDatabase& db, int files, int identifiers) {
        std::mt19937 random(11);
        for (int f = 0; f < files; ++f) {
            addFile(db, "dir/file" + std::to_string(f) + ".c", 1000 + f);
            for (std::uint32_t l = 0; l < 40; ++l)
                db.files.entry(static_cast<std::uint32_t>(f))->addLineStart(l, l * 17 + 3);
            for (int i = 0; i < identifiers; ++i)
                db.addOccurrence("id" + std::to_string(random() % 97),
                                 static_cast<std::uint32_t>(random() % 40));
            db.commitScan();
        }
    }

    std::string writeFile(const std::string& name, const std::string& bytes) {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

const std::string exampleBytes =
    prologue() + bytesOf({1, 0, 102, 0, 0, 0}) + bytesOf({0xFE, 0xFE, 0x55, 0xAA, 1, 0}) + "src/parser.c" +
    bytesOf({0, 0x40, 0x42, 0x0F, 0, 0, 0, 0, 0, 0xEF, 3, 0, 10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0}) +
    bytesOf({0xFE}) + "count" + bytesOf({0, 0xEF, 2, 0, 2, 0, 0, 0, 7, 0, 0, 0});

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
    EXPECT_EQ(exampleBytes.size(), 120u);
}

TEST_F(DatabaseFile, MemoryAndStreamLoadTheSameAndSavingAgainGivesTheSameBytes) {
    XrefDatabase db;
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
    for (std::uint32_t l = 0; l < 10000; ++l) {
        db.files.entry(0)->addLineStart(l, l * 3);
        db.addOccurrence("everywhere", l);
    }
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
    db.addOccurrence("id1", 123456);
    db.commitAll();
    EXPECT_FALSE(fitsCompactLayout(db));
    std::string bytes = saved(db);
    EXPECT_EQ(bytes.substr(0, 35), "C XReference Data File Version 2.0 ");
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
    };
    for (const Case& c : cases) {
        std::string bytes = exampleBytes;
        bytes[c.offset] = static_cast<char>(c.value);
        for (bool stream : {false, true}) {
            messages.clear();
            XrefDatabase db;
            EXPECT_FALSE(stream ? loadStream(db, bytes) : loadBytes(db, bytes)) << c.offset;
            EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.offset;
            EXPECT_EQ(lastFailure->fault, c.fault) << c.offset;
            EXPECT_EQ(db.fileCount(), c.filesKept) << c.offset;
            EXPECT_EQ(db.identifierCount(), 0u) << c.offset;
        }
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
    EXPECT_EQ(back.identifierCount(), 1u);
}

TEST_F(DatabaseFile, TruncationAtEveryByteEndsWithOneDamageMessage) {
    XrefDatabase wide;
    fillExample(wide);
    wide.addOccurrence("far", 100000);
    for (const std::string& whole : {exampleBytes, saved(wide)}) {
        for (std::size_t length = 0; length < whole.size(); ++length) {
            messages.clear();
            XrefDatabase db;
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
        for (int round = 0; round < 1500; ++round) {
            std::string bytes = whole;
            for (int flips = 1 + static_cast<int>(random() % 3); flips > 0; --flips)
                bytes[random() % bytes.size()] ^= static_cast<char>(1 + random() % 255);
            messages.clear();
            XrefDatabase db;
            if (!loadBytes(db, bytes)) {
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_TRUE(damageMessages.count(messages[0])) << messages[0];
            }
            std::uint32_t index;
            db.search("id1", index); // whatever was kept is usable
            if (round % 10 == 0) {
                std::string path = writeFile("flipped.brv", bytes);
                findIdentifier(path, "id1");
                findIdentifier(path, "far");
            }
        }
    }
}

TEST_F(DatabaseFile, FindIdentifierReadsOneIdentifierFromEitherLayout) {
    XrefDatabase compact, wide;
    fillExample(compact);
    fillExample(wide);
    addFile(wide, "lib/other.c", 5);
    wide.addOccurrence("count", 90000);
    for (auto* db : {&compact, &wide}) {
        std::string path = writeFile("found.brv", saved(*db));
        IdentifierLookup found = findIdentifier(path, "count");
        ASSERT_FALSE(found.failure);
        ASSERT_TRUE(found.places);
        std::vector<std::string> listed;
        for (const auto& place : *found.places)
            listed.push_back(place.fileName + ":" + std::to_string(place.line));
        std::vector<std::string> expected = {"src/parser.c:2", "src/parser.c:7"};
        if (db == &wide) expected.push_back("lib/other.c:90000");
        EXPECT_EQ(listed, expected);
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
    for (const LoadFailure& failure : {*lookup.failure, *load}) {
        EXPECT_EQ(failure.message, "Unable to Open the file.");
        EXPECT_EQ(failure.path, absent);
        EXPECT_EQ(failure.systemError, ENOENT);
    }
}

TEST_F(DatabaseFile, AFailedWriteKeepsTheOldFileAndSaysSo) {
    // Before, a failed write went unreported and left a cut-off file in place of the old one.
    XrefDatabase db;
    fillScanned(db, 4, 100);
    std::string path = writeFile("kept.brv", "old content");
    int failingWrite = 1;
    for (;; ++failingWrite) {
        messages.clear();
        auto failure = saveDatabaseFile(db, path, {failingWrite});
        if (!failure) break;
        EXPECT_EQ(failure->message, "Unable to Save the file");
        EXPECT_EQ(failure->path, path);
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old content");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
    EXPECT_GT(failingWrite, 10);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), saved(db));
    auto failure = saveDatabaseFile(db, (dir / "no/such/dir.brv").string());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->systemError, ENOENT);
}

TEST_F(DatabaseFile, ANewerSourceFileIsNamedInAWarningAndTheLoadGoesOn) {
    std::string source = writeFile("main.c", "int x;\n");
    timeval times[2] = {{2000000, 0}, {2000000, 0}};
    ASSERT_EQ(::utimes(source.c_str(), times), 0);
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

TEST_F(DatabaseFile, LoadStopsWhenMemoryRunsLowAndReportsProgressTenPointsApart) {
    XrefDatabase db;
    fillExample(db);
    db.addOccurrence("b", 1);
    db.addOccurrence("a", 1);
    std::string bytes = saved(db);

    XrefDatabase back;
    EXPECT_TRUE(loadBytes(back, bytes));
    EXPECT_EQ(percents, (std::vector<int>{0, 33, 66}));

    memory.fix(7499);
    XrefDatabase starved;
    messages.clear();
    EXPECT_FALSE(loadBytes(starved, bytes));
    EXPECT_EQ(messages, std::vector<std::string>{"Out of Memory"});
    EXPECT_EQ(starved.fileCount(), 1u);
}

} // namespace
