// Updating a database in memory: the result is the database a scan of the new list makes, byte for byte.
#include "xref/update.h"

#include "xref/database_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Stamps of the sources: well before the moment the stored records are said to be made.
constexpr std::int64_t oldStamp = 1'000'000'000;
constexpr std::int64_t editStamp = 1'000'000'100;
constexpr std::int64_t recordsMade = 1'500'000'000;

// A source of more names than the compact layout holds, one a line: a database with it takes the wide one.
std::string manyNames() {
    std::string many;
    for (int i = 0; i < 66000; ++i)
        many += "n" + std::to_string(i) + "\n";
    return many;
}

std::string bytesOf(const XrefDatabase& database) {
    std::ostringstream out;
    EXPECT_TRUE(writeDatabase(database, out));
    return out.str();
}

class Update : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/brevant-update-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        writeSources();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Back to the sources every case starts from.
    void writeSources() {
        fs::remove_all(dir);
        fs::create_directory(dir);
        // Names shared between files, names of one file only, a last line without a newline.
        write("a.c", "int shared;\nint only_a(void) { return shared; }\n");
        write("b.c", "/* shared */ int only_b;\nshared = only_b + shared;\n");
        write("c.c", "extern int shared;\n\nvoid only_c(void) {}");
        write("d.h", "only_d shared\n");
        write("empty.c", "");
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }
    void write(const std::string& name, const std::string& text, std::int64_t stamp = oldStamp) {
        std::ofstream(path(name), std::ios::binary) << text;
        setStamp(name, stamp);
    }
    void setStamp(const std::string& name, std::int64_t stamp) {
        timespec times[2] = {{stamp, 0}, {stamp, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path(name).c_str(), times, 0), 0);
    }
    std::vector<std::string> paths(const std::vector<std::string>& names) const {
        std::vector<std::string> out;
        for (const auto& name : names)
            out.push_back(path(name));
        return out;
    }
    static std::vector<ScanFailure> scan(XrefDatabase& database, const std::vector<std::string>& names) {
        return scanSourceFiles(database, names, 2);
    }

    fs::path dir;
};

struct Outcome {
    std::string inMemory;  // the database updated in memory, written
    std::string rewritten; // the stored database rewritten; empty when the result may be compact
    std::string patched;   // the stored bytes, patched; empty when the patches do not suffice
    UpdateCounts counts;
    bool reordered = false;
    std::string failures;
};

// Scans `before`, lets `change` alter the files, updates to `after` both ways: in memory and by rewriting
// the stored bytes.
Outcome update(const std::vector<std::string>& before, const std::function<void()>& change,
               const std::vector<std::string>& after, std::int64_t suspectFrom = recordsMade) {
    XrefDatabase database;
    EXPECT_TRUE(scanSourceFiles(database, before, 2).empty());
    // Another program may have set a reserved field; a scan sets none.
    database.files.entry(0)->reserved = 0x5A5A5A5A;
    std::string storedBytes = bytesOf(database);
    change();
    UpdatePlan plan(storedFilesOf(database), after, suspectFrom);
    XrefDatabase scanned;
    Outcome outcome;
    for (const ScanFailure& failure : scanForUpdate(plan, scanned, 2))
        outcome.failures += failure.message;
    outcome.counts = plan.counts();
    outcome.reordered = plan.reordered();

    StoredDatabaseFile stored;
    EXPECT_FALSE(stored.open(
        std::span(reinterpret_cast<const std::uint8_t*>(storedBytes.data()), storedBytes.size())));
    EXPECT_EQ(stored.files().size(), database.fileCount());
    if (stored.isWide()) {
        UpdatePlan samePlan(stored.files(), after, suspectFrom);
        EXPECT_EQ(samePlan.toScan(), plan.toScan());
        DatabaseRewrite rewrite(stored, samePlan, scanned);
        EXPECT_FALSE(rewrite.prepare());
        std::ostringstream out;
        EXPECT_TRUE(rewrite.write(out));
        if (!rewrite.mayFitCompact()) outcome.rewritten = out.str();
        if (rewrite.patchesSuffice()) {
            outcome.patched = storedBytes;
            for (const os::FilePatch& patch : rewrite.patches())
                outcome.patched.replace(patch.offset, patch.bytes.size(), patch.bytes);
        }
    }
    applyUpdate(database, plan, scanned);
    outcome.inMemory = bytesOf(database);
    return outcome;
}

std::string countsText(const UpdateCounts& c) {
    return std::to_string(c.rescanned) + " rescanned, " + std::to_string(c.added) + " added, " +
           std::to_string(c.dropped) + " dropped, " + std::to_string(c.kept) + " kept";
}

// Every case runs on a small database and on one that the wide layout holds: the first file names more
// identifiers than the compact layout can, so the stored bytes are rewritten.
TEST_F(Update, GivesTheBytesOfAScanOfTheNewList) {
    std::string many;
    for (int i = 0; i < 66000; ++i)
        many += "name" + std::to_string(i) + (i % 10 == 9 ? "\n" : " ");
    write("many.c", many);
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> after;
        const char* counts;
        bool reordered;
    };
    const std::vector<std::string> all = {"a.c", "b.c", "c.c", "d.h", "empty.c"};
    const Case cases[] = {
        {"nothing changed", [] {}, all, "0 rescanned, 0 added, 0 dropped, 5 kept", false},
        {"a file edited", [&] { write("b.c", "int only_b2 = shared;\n", editStamp); }, all,
         "1 rescanned, 0 added, 0 dropped, 4 kept", false},
        {"an edit that keeps the size",
         [&] { write("c.c", "extern int SHARED;\n\nvoid only_C(void) {}\n", editStamp); }, all,
         "1 rescanned, 0 added, 0 dropped, 4 kept", false},
        {"a file grown under its old stamp",
         [&] { write("a.c", "int shared;\nint only_a(void) { return shared; }\nint grown;\n"); }, all,
         "1 rescanned, 0 added, 0 dropped, 4 kept", false},
        {"a file added in the middle",
         [&] { write("new.c", "shared only_new\n"); },
         {"a.c", "new.c", "b.c", "c.c", "d.h", "empty.c"},
         "0 rescanned, 1 added, 0 dropped, 5 kept",
         false},
        {"a file taken off the list",
         [] {},
         {"a.c", "c.c", "d.h", "empty.c"},
         "0 rescanned, 0 added, 1 dropped, 4 kept",
         false},
        {"the first file taken off the list",
         [] {},
         {"b.c", "c.c", "d.h", "empty.c"},
         "0 rescanned, 0 added, 1 dropped, 4 kept",
         false},
        {"a file renamed",
         [&] { fs::rename(path("b.c"), path("renamed.c")); },
         {"a.c", "renamed.c", "c.c", "d.h", "empty.c"},
         "0 rescanned, 1 added, 1 dropped, 4 kept",
         false},
        {"the list reordered",
         [] {},
         {"empty.c", "d.h", "b.c", "c.c", "a.c"},
         "0 rescanned, 0 added, 0 dropped, 5 kept",
         true},
        {"reordered with an edit",
         [&] { write("a.c", "only_a2 shared\nshared\n", editStamp); },
         {"c.c", "a.c", "b.c", "d.h"},
         "1 rescanned, 0 added, 1 dropped, 3 kept",
         true},
        {"a file named twice",
         [] {},
         {"a.c", "b.c", "a.c", "c.c", "d.h", "empty.c"},
         "0 rescanned, 1 added, 0 dropped, 5 kept",
         false},
        {"an empty file filled", [&] { write("empty.c", "shared\n", editStamp); }, all,
         "1 rescanned, 0 added, 0 dropped, 4 kept", false},
    };
    for (bool wide : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (wide ? ", wide" : ", compact"));
            writeSources();
            if (wide) write("many.c", many);
            auto withMany = [&](std::vector<std::string> names) {
                if (wide) names.insert(names.begin(), "many.c");
                return paths(names);
            };
            Outcome outcome = update(withMany(all), c.change, withMany(c.after));
            XrefDatabase expected;
            EXPECT_TRUE(scan(expected, withMany(c.after)).empty());
            std::string expectedBytes = bytesOf(expected);
            EXPECT_EQ(outcome.inMemory, expectedBytes);
            EXPECT_EQ(outcome.rewritten, wide ? expectedBytes : "");
            if (!outcome.patched.empty()) {
                EXPECT_TRUE(outcome.patched == expectedBytes);
            }
            UpdateCounts counts = outcome.counts;
            counts.kept -= wide; // many.c
            EXPECT_EQ(countsText(counts), c.counts);
            EXPECT_EQ(outcome.reordered, c.reordered);
            EXPECT_EQ(outcome.failures, "");
        }
    }
}

// A file deleted while the list still names it fails as it does in a scan, and its entry stays empty.
TEST_F(Update, ANamedFileDeletedFromDiskFailsAsInAScan) {
    const auto all = paths({"a.c", "b.c", "c.c"});
    Outcome outcome = update(
        all, [&] { fs::remove(path("b.c")); }, all);
    XrefDatabase expected;
    auto failures = scan(expected, all);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(outcome.failures, failures[0].message);
    EXPECT_EQ(outcome.inMemory, bytesOf(expected));
    EXPECT_EQ(countsText(outcome.counts), "1 rescanned, 0 added, 0 dropped, 2 kept");

    // Once it is back, the empty entry does not pass for a scanned file.
    write("b.c", "shared\n");
    XrefDatabase database;
    scan(database, all);
    UpdatePlan plan(storedFilesOf(database), all, recordsMade);
    EXPECT_EQ(countsText(plan.counts()), "0 rescanned, 0 added, 0 dropped, 3 kept");
}

// Whole seconds hide an edit made in the second of the scan: such a stamp is not trusted.
TEST_F(Update, AStampFromTheMomentTheRecordsWereMadeCountsAsChanged) {
    const auto all = paths({"a.c", "b.c"});
    Outcome outcome = update(
        all, [&] { write("b.c", "edited_in_the_same_second\n", oldStamp); }, all, oldStamp);
    XrefDatabase expected;
    scan(expected, all);
    EXPECT_EQ(outcome.inMemory, bytesOf(expected));
    EXPECT_EQ(countsText(outcome.counts), "2 rescanned, 0 added, 0 dropped, 0 kept");
}

// A file touched whose scan gives what it gave changes only its own file record, in place: the patch is
// the new time stamp. An edit of the same size that changes a reference does not stay in place.
TEST_F(Update, ATouchedFileThatScansAsBeforeIsPatchedInPlace) {
    const std::string many = manyNames();
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> after;
        std::size_t patches; // the count of patches when they suffice
        bool inPlace;
    };
    const Case cases[] = {
        {"touched", [&] { setStamp("b.c", editStamp); }, {"many.c", "a.c", "b.c"}, 1, true},
        {"nothing changed", [] {}, {"many.c", "a.c", "b.c"}, 0, true},
        {"a name of the same length",
         [&] { write("b.c", "/* shared */ int only_B;\nshared = only_B + shared;\n", editStamp); },
         {"many.c", "a.c", "b.c"},
         0,
         false},
        {"touched, and a file added",
         [&] { setStamp("b.c", editStamp); },
         {"many.c", "a.c", "b.c", "c.c"},
         0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeSources();
        write("many.c", many);
        XrefDatabase database;
        scan(database, paths({"many.c", "a.c", "b.c"}));
        std::string bytes = bytesOf(database);
        c.change();
        StoredDatabaseFile stored;
        ASSERT_FALSE(
            stored.open(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
        // Stamps from editStamp on count as changed.
        UpdatePlan plan(stored.files(), paths(c.after), editStamp);
        XrefDatabase scanned;
        scanForUpdate(plan, scanned, 2);
        DatabaseRewrite rewrite(stored, plan, scanned);
        ASSERT_FALSE(rewrite.prepare());
        XrefDatabase expected;
        scan(expected, paths(c.after));
        std::ostringstream out;
        EXPECT_TRUE(rewrite.write(out));
        EXPECT_TRUE(out.str() == bytesOf(expected));
        ASSERT_EQ(rewrite.patchesSuffice(), c.inPlace);
        if (!c.inPlace) continue;
        EXPECT_EQ(rewrite.patches().size(), c.patches);
        for (const os::FilePatch& patch : rewrite.patches())
            bytes.replace(patch.offset, patch.bytes.size(), patch.bytes);
        EXPECT_TRUE(bytes == bytesOf(expected));
    }
}

// A wide database saved without definition marks keeps none of its records: rescanned whole, it gets them.
TEST_F(Update, AWideDatabaseWithoutMarksIsRescannedWhole) {
    write("many.c", manyNames());
    const auto all = paths({"many.c", "a.c", "b.c"});
    XrefDatabase database;
    scan(database, all);
    const std::string marked = bytesOf(database);
    database.definitionsKnown = false;
    const std::string unmarked = bytesOf(database);
    ASSERT_LT(unmarked.size(), marked.size());

    auto span = std::span(reinterpret_cast<const std::uint8_t*>(unmarked.data()), unmarked.size());
    StoredDatabaseFile stored;
    ASSERT_FALSE(stored.open(span));
    EXPECT_FALSE(stored.definitionsKnown());
    UpdatePlan plan(stored.files(), all, UpdatePlan::rescanEverything);
    EXPECT_EQ(countsText(plan.counts()), "3 rescanned, 0 added, 0 dropped, 0 kept");
    XrefDatabase scanned;
    scanForUpdate(plan, scanned, 2);
    DatabaseRewrite rewrite(stored, plan, scanned);
    ASSERT_FALSE(rewrite.prepare());
    std::ostringstream out;
    EXPECT_TRUE(rewrite.write(out));
    EXPECT_EQ(out.str(), marked);

    applyUpdate(database, plan, scanned);
    EXPECT_TRUE(database.definitionsKnown);
    EXPECT_EQ(bytesOf(database), marked);
}

TEST_F(Update, NothingChangedChangesNothing) {
    XrefDatabase database;
    scan(database, paths({"a.c", "b.c"}));
    EXPECT_TRUE(UpdatePlan(storedFilesOf(database), paths({"a.c", "b.c"}), recordsMade).changesNothing());
    EXPECT_FALSE(UpdatePlan(storedFilesOf(database), paths({"b.c", "a.c"}), recordsMade).changesNothing());
    EXPECT_FALSE(UpdatePlan(storedFilesOf(database), paths({"a.c"}), recordsMade).changesNothing());
    EXPECT_FALSE(
        UpdatePlan(storedFilesOf(database), paths({"a.c", "b.c", "c.c"}), recordsMade).changesNothing());
}

} // namespace

namespace {

TEST_F(Update, ARewriteRefusesDamagedRecords) {
    write("many.c", manyNames());
    XrefDatabase database;
    scan(database, paths({"many.c", "a.c"}));
    const std::string good = bytesOf(database);
    auto little64 = [](const std::string& bytes, std::size_t at) {
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        return static_cast<std::size_t>(v);
    };
    const std::size_t tokenTable = 70 + 8 * 2;
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        bool loadFails; // the load reads no table: it finds only damaged records
    };
    const Case cases[] = {
        // Past its references' bytes, the varint of the record's last reference asks for one more byte.
        {"a reference cut short",
         [&](std::string& b) { b[little64(b, tokenTable + 8 * 9000 + 8) - 1] = '\x80'; }, true},
        {"a token table entry that misses its record",
         [&](std::string& b) {
             std::size_t entry = tokenTable + 8 * 8192;
             std::uint64_t wrong = little64(b, entry) + 1;
             for (int i = 0; i < 8; ++i)
                 b[entry + static_cast<std::size_t>(i)] = static_cast<char>(wrong >> (8 * i));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.damage(bytes);
        auto span = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        StoredDatabaseFile stored;
        ASSERT_FALSE(stored.open(span));
        UpdatePlan plan(stored.files(), paths({"many.c", "a.c"}), recordsMade);
        XrefDatabase scanned;
        DatabaseRewrite rewrite(stored, plan, scanned);
        auto failure = rewrite.prepare();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, "Fail Token Signature!");
        XrefDatabase loaded;
        auto loadFailure = readDatabase(loaded, span);
        EXPECT_EQ(loadFailure ? loadFailure->message : "", c.loadFails ? failure->message : "");
    }
}

} // namespace
