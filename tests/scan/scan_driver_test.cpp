// The scan driver: registering files, identifiers with their references, line starts, totals and errors.
#include "scan/scan_driver.h"

#include "ample_free_heap.h"
#include "app/services.h"
#include "xref/model.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ScanDriver : public ::testing::Test {
protected:
    // Each test gets its own directory from mkdtemp and a current database. Errors are captured
    // into a string; the previous reporter is restored in TearDown.
    void SetUp() override {
        assumeAmpleFreeHeap();
        char pattern[] = "/tmp/brevant-scan-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        database.makeCurrent();
        currentDatabase = &database;
        previousReporter = setErrorReporter([this](std::string_view text) { errors += text; });
    }
    // scanProgress and diagnosticMode are globals, so they are reset here to keep a test's
    // settings from reaching the next one.
    void TearDown() override {
        setErrorReporter(previousReporter);
        scanProgress = nullptr;
        diagnosticMode = false;
        fs::remove_all(dir);
    }

    // Written in binary mode so the bytes on disk match the text exactly.
    std::string write(const std::string& name, const std::string& text) {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // "name file:line ..." per identifier, in the database's order.
    std::string identifiers() { return identifiersOf(database); }
    static std::string identifiersOf(const XrefDatabase& db) {
        std::string out;
        for (ccIndex i = 0; i < db.getCount(); ++i) {
            TokenEntry* entry = db.entry(i);
            out += entry->name;
            for (Reference r : entry->references()->values())
                out += " " + std::to_string(fileIndex(r)) + ":" + std::to_string(line(r));
            out += "\n";
        }
        return out;
    }

    // Returns the stored line-start values of the file registered at index `file`.
    std::vector<std::uint32_t> lineStarts(std::uint32_t file) {
        return database.files->entry(static_cast<ccIndex>(file))->lineStarts.toVector();
    }

    fs::path dir;
    XrefDatabase database;
    std::string errors;
    ErrorReporter previousReporter;
};

// In this input `int` is a keyword, `y` lies in a block comment and `w` in a line comment. That
// leaves three distinct names, v, x and z, with four references. The two newlines give two lines.
TEST_F(ScanDriver, RecordsIdentifiersWithFileAndLine) {
    std::string path = write("a.c", "int x; /* y */ z; // w\nv; x;\n");
    ASSERT_TRUE(scanSourceFile(path));
    EXPECT_EQ(identifiers(), "v 0:1\nx 0:0 0:1\nz 0:0\n");
    EXPECT_EQ(scanTokenCount, 3u);
    EXPECT_EQ(scanReferenceCount, 4u);
    EXPECT_EQ(database.totalLines, 2u);
    EXPECT_EQ(database.totalReferences, 4u);
    ASSERT_EQ(database.fileCount, 1u);
    EXPECT_STREQ(database.files->entry(0)->name, path.c_str());
    EXPECT_EQ(errors, "");
}

// Each line start lands at its line's position, the surplus deliveries after them: one entry per delivery.
TEST_F(ScanDriver, LineStartsHoldOneEntryPerNewLineDelivery) {
    // The same mirrored shape as inserting each offset twice at its line: 3, 6, 9 ascending, then
    // 9, 6, 3.
    ASSERT_TRUE(scanSourceFile(write("abc.c", "a;\nb;\nc;\n")));
    EXPECT_EQ(lineStarts(0), (std::vector<std::uint32_t>{3, 6, 9, 9, 6, 3}));
    EXPECT_EQ(database.totalLines, 3u);

    // A last line without a newline is not counted.
    ASSERT_TRUE(scanSourceFile(write("ab.c", "a;\nb;")));
    // Here only one newline is delivered, twice, giving {3,3}. The total of 4 lines is cumulative:
    // 3 from abc.c plus 1.
    EXPECT_EQ(lineStarts(1), (std::vector<std::uint32_t>{3, 3}));
    EXPECT_EQ(database.totalLines, 4u);

    // A quote at the end of a line reads the newline ahead; it is recorded with the offset past it each time.
    ASSERT_TRUE(scanSourceFile(write("quote.c", "a'\nb\n")));
    EXPECT_EQ(lineStarts(2), (std::vector<std::uint32_t>{3, 5, 5, 5, 3, 3}));
}

// Scanning one path twice registers two files with equal line starts. Every name gets references
// in both.
TEST_F(ScanDriver, SameFileTwiceIsRegisteredTwice) {
    std::string path = write("twice.c", "alpha\nbeta alpha\n");
    ASSERT_TRUE(scanSourceFile(path));
    ASSERT_TRUE(scanSourceFile(path));
    EXPECT_EQ(database.fileCount, 2u);
    EXPECT_EQ(database.files->getCount(), 2);
    EXPECT_EQ(identifiers(), "alpha 0:0 0:1 1:0 1:1\nbeta 0:1 1:1\n");
    // The counters are per file: the second scan found nothing new.
    EXPECT_EQ(scanTokenCount, 0u);
    // The second scan adds no new names but counts its three references (alpha, beta, alpha). The
    // database totals, 4 lines and 6 references, add up across both files.
    EXPECT_EQ(scanReferenceCount, 3u);
    EXPECT_EQ(database.totalLines, 4u);
    EXPECT_EQ(database.totalReferences, 6u);
    EXPECT_EQ(lineStarts(0), lineStarts(1));
}

// A missing path and a directory both fail with the same message. Each still takes a file entry,
// with no line starts, lines or identifiers.
TEST_F(ScanDriver, UnopenableFileKeepsItsEntryAndAddsNothing) {
    std::string missing = (dir / "missing.c").string();
    for (const std::string& name : {missing, dir.string()}) {
        errors.clear();
        EXPECT_FALSE(scanSourceFile(name));
        EXPECT_EQ(errors, "Unable to open input file " + name + "\n");
    }
    ASSERT_EQ(database.fileCount, 2u);
    EXPECT_STREQ(database.files->entry(0)->name, missing.c_str());
    EXPECT_TRUE(lineStarts(0).empty());
    EXPECT_EQ(database.totalLines, 0u);
    EXPECT_EQ(identifiers(), "");

    // Later files get the next indexes.
    ASSERT_TRUE(scanSourceFile(write("next.c", "n\n")));
    // The two failed entries took indexes 0 and 1, so this file is index 2.
    EXPECT_EQ(identifiers(), "n 2:0\n");
}

TEST_F(ScanDriver, FileOfFourGigabytesIsRefused) {
    std::string path = write("huge.c", "");
    // Truncating to 2^32 bytes makes a sparse file of exactly 4 GiB without writing data. The test
    // is skipped where that fails.
    if (::truncate(path.c_str(), off_t{1} << 32) != 0) GTEST_SKIP() << "no sparse files here";
    EXPECT_FALSE(scanSourceFile(path));
    EXPECT_EQ(errors, "Input file " + path + " is 4 GiB or larger and cannot be scanned\n");
    // The refused file is still registered.
    EXPECT_EQ(database.fileCount, 1u);
}

TEST_F(ScanDriver, FileSourceStopsAtItsLimitWithAnError) {
    std::string path = write("long.c", "0123456789");
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The source is limited to 4 bytes while the file holds 10, so reading past the limit must
    // leave EFBIG as its error.
    FileByteSource source(fd, 4);
    FileScanRecord record;
    recordScan(source, record, 2);
    EXPECT_EQ(source.error(), EFBIG);
    ::close(fd);
}

// Logs each progress call as "line/tokens/references" followed by a space.
struct CountsLog : ScanProgress {
    std::string calls;
    void showCounts(std::uint64_t line, std::uint64_t tokens, std::uint64_t references) override {
        calls += std::to_string(line) + "/" + std::to_string(tokens) + "/" + std::to_string(references) + " ";
    }
};

// The counts shown on each delivery are those of that moment of the scan.
TEST_F(ScanDriver, ProgressSeesTheCountsOfEachNewLineDelivery) {
    CountsLog log;
    scanProgress = &log;
    ASSERT_TRUE(scanSourceFile(write("p.c", "a a\nb\n")));
    EXPECT_EQ(log.calls, "0/1/1 0/1/2 0/1/2 1/1/2 1/2/3 1/2/3 ");
}

TEST_F(ScanDriver, DiagnosticModeRefreshesTheFreeMemoryFigureOnEveryDelivery) {
    diagnosticMode = true;
    int refreshes = 0;
    std::int64_t figure = 1 << 20;
    // Each refresh bumps the override, so every refresh sees a new figure.
    setFreeHeapListener([&](std::int64_t) {
        ++refreshes;
        setFreeHeapOverride(++figure);
    });
    setFreeHeapOverride(figure);
    ASSERT_TRUE(scanSourceFile(write("d.c", "x;\ny;\n")));
    setFreeHeapListener(nullptr);
    // Four deliveries, plus the refresh when the scan ends.
    EXPECT_EQ(refreshes, 5);
}

// EXPECT_EXIT runs the block in a child process. A free-heap figure of 7499 must end it with exit
// code 1 and "Out of memory" on stderr.
TEST_F(ScanDriver, LowFreeMemoryEndsTheProgram) {
    std::string path = write("low.c", "x\n");
    EXPECT_EXIT(
        {
            setFreeHeapOverride(7499);
            updateFreeHeap();
            setErrorReporter(nullptr);
            scanSourceFile(path);
        },
        ::testing::ExitedWithCode(1), "Out of memory");
}

} // namespace

// Reading ahead on other threads must not change the database or the order of the messages.
TEST_F(ScanDriver, FilesReadAheadGiveTheSameDatabaseAsFilesInTurn) {
    // Forty files, where file i holds i lines. A missing path follows files 4, 13, 22 and 31, so
    // errors occur at set points in the list.
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        std::string text;
        for (int line = 0; line < i; ++line) text += "id" + std::to_string(line % 7) + " = x" + std::to_string(i) + ";\n";
        names.push_back(write("f" + std::to_string(i) + ".c", text));
        if (i % 9 == 4) names.push_back((dir / ("missing" + std::to_string(i) + ".c")).string());
    }
    // Scanning one file at a time gives the baseline: identifiers, error text and each file's line
    // starts.
    for (const auto& name : names) scanSourceFile(name);
    std::string inTurn = identifiers();
    std::string inTurnErrors = errors;
    std::vector<std::vector<std::uint32_t>> inTurnLineStarts;
    for (std::uint32_t f = 0; f < database.fileCount; ++f) inTurnLineStarts.push_back(lineStarts(f));

    // Each thread count scans into a fresh database made current, and compares it with the
    // baseline, timestamps included.
    for (unsigned threads : {1u, 2u, 4u}) {
        SCOPED_TRACE(threads);
        XrefDatabase ahead;
        ahead.makeCurrent();
        currentDatabase = &ahead;
        errors.clear();
        // The missing files make the whole call report failure.
        EXPECT_FALSE(scanSourceFiles(names, threads));
        EXPECT_EQ(errors, inTurnErrors);
        ASSERT_EQ(ahead.fileCount, database.fileCount);
        EXPECT_EQ(identifiersOf(ahead), inTurn);
        for (std::uint32_t f = 0; f < ahead.fileCount; ++f) {
            const SourceFileEntry* file = ahead.files->entry(static_cast<ccIndex>(f));
            EXPECT_EQ(file->lineStarts.toVector(), inTurnLineStarts[f]);
            EXPECT_EQ(file->timeStamp, database.files->entry(static_cast<ccIndex>(f))->timeStamp);
        }
        EXPECT_EQ(ahead.totalLines, database.totalLines);
        EXPECT_EQ(ahead.totalReferences, database.totalReferences);
    }
    // Restores the fixture's database as current, so nothing is left pointing at the last local
    // one.
    database.makeCurrent();
    currentDatabase = &database;
}
