// The scan driver: registering files, identifiers with their references, line starts, totals and errors.
#include "xref/scan_driver.h"

#include "xref/model.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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

// The counts of every newline delivery of the files the observer heard of, as "line/tokens/references ".
struct CountsLog : ScanObserver {
    std::string calls;
    bool fileDone(const ScannedFile& file) override {
        file.forEachNewLine([&](const ScanCounts& counts) {
            calls += std::to_string(counts.line) + "/" + std::to_string(counts.tokens) + "/" +
                     std::to_string(counts.references) + " ";
        });
        return true;
    }
};

class ScanDriver : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/brevant-scan-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        memory.fix(std::int64_t{1} << 30);
        memory.refresh();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Scans into `database`; true when the file was scanned, the failure's message in `errors` otherwise.
    bool scan(const std::string& name, ScanObserver* observer = nullptr) {
        auto failure = scanSourceFile(database, name, {observer, &memory});
        if (failure) errors += failure->message;
        return !failure;
    }

    std::string write(const std::string& name, const std::string& text) {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // "name file:line ..." per identifier, in the database's order; a definition's place ends in '*'.
    std::string identifiers() { return identifiersOf(database); }
    static std::string identifiersOf(const XrefDatabase& db) {
        std::string out;
        for (const TokenEntry* entry : db.identifiers()) {
            out += entry->name;
            for (Reference r : entry->occurrences.values())
                out += " " + std::to_string(fileIndex(r)) + ":" + std::to_string(line(r)) +
                       (isDefinition(r) ? "*" : "");
            out += "\n";
        }
        return out;
    }

    std::vector<std::uint32_t> lineStarts(std::uint32_t file) {
        return database.files.entry(file)->lineStarts.toVector();
    }

    fs::path dir;
    os::FreeMemoryGauge memory;
    XrefDatabase database;
    std::string errors;
};

TEST_F(ScanDriver, RecordsIdentifiersWithFileAndLine) {
    std::string path = write("a.c", "int x; /* y */ z; // w\nv; x;\n");
    CountsLog log;
    ASSERT_TRUE(scan(path, &log));
    EXPECT_EQ(identifiers(), "v 0:1\nx 0:0* 0:1\nz 0:0\n");
    EXPECT_TRUE(log.calls.ends_with(" 1/3/4 ")) << log.calls;
    EXPECT_EQ(database.totalLines, 2u);
    EXPECT_EQ(database.totalReferences, 4u);
    ASSERT_EQ(database.fileCount(), 1u);
    EXPECT_STREQ(database.files.entry(0)->name, path.c_str());
    EXPECT_EQ(errors, "");
}

// Each line start lands at its line's position, the surplus deliveries after them: one entry per delivery.
TEST_F(ScanDriver, LineStartsHoldOneEntryPerNewLineDelivery) {
    ASSERT_TRUE(scan(write("abc.c", "a;\nb;\nc;\n")));
    EXPECT_EQ(lineStarts(0), (std::vector<std::uint32_t>{3, 6, 9, 9, 6, 3}));
    EXPECT_EQ(database.totalLines, 3u);

    // A last line without a newline is not counted.
    ASSERT_TRUE(scan(write("ab.c", "a;\nb;")));
    EXPECT_EQ(lineStarts(1), (std::vector<std::uint32_t>{3, 3}));
    EXPECT_EQ(database.totalLines, 4u);

    // A quote at the end of a line reads the newline ahead; it is recorded with the offset past it each time.
    ASSERT_TRUE(scan(write("quote.c", "a'\nb\n")));
    EXPECT_EQ(lineStarts(2), (std::vector<std::uint32_t>{3, 5, 5, 5, 3, 3}));
}

TEST_F(ScanDriver, SameFileTwiceIsRegisteredTwice) {
    std::string path = write("twice.c", "alpha\nbeta alpha\n");
    ASSERT_TRUE(scan(path));
    CountsLog second;
    ASSERT_TRUE(scan(path, &second));
    EXPECT_EQ(database.fileCount(), 2u);
    EXPECT_EQ(identifiers(), "alpha 0:0 0:1 1:0 1:1\nbeta 0:1 1:1\n");
    // The counters are per file: the second scan found nothing new.
    EXPECT_TRUE(second.calls.ends_with(" 1/0/3 ")) << second.calls;
    EXPECT_EQ(database.totalLines, 4u);
    EXPECT_EQ(database.totalReferences, 6u);
    EXPECT_EQ(lineStarts(0), lineStarts(1));
}

TEST_F(ScanDriver, UnopenableFileKeepsItsEntryAndAddsNothing) {
    std::string missing = (dir / "missing.c").string();
    // Before, a FIFO blocked in open until someone wrote to it, and /dev/zero was scanned forever.
    std::string fifo = (dir / "fifo.c").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {missing, dir.string(), fifo, std::string("/dev/zero")}) {
        errors.clear();
        EXPECT_FALSE(scan(name));
        EXPECT_EQ(errors, "Unable to open input file " + name + "\n");
    }
    ASSERT_EQ(database.fileCount(), 4u);
    EXPECT_STREQ(database.files.entry(0)->name, missing.c_str());
    EXPECT_TRUE(lineStarts(0).empty());
    EXPECT_EQ(database.totalLines, 0u);
    EXPECT_EQ(identifiers(), "");

    // Later files get the next indexes.
    ASSERT_TRUE(scan(write("next.c", "n\n")));
    EXPECT_EQ(identifiers(), "n 4:0\n");
}

TEST_F(ScanDriver, FileOfFourGigabytesIsRefused) {
    std::string path = write("huge.c", "");
    if (::truncate(path.c_str(), off_t{1} << 32) != 0) GTEST_SKIP() << "no sparse files here";
    EXPECT_FALSE(scan(path));
    EXPECT_EQ(errors, "Input file " + path + " is 4 GiB or larger and cannot be scanned\n");
    EXPECT_EQ(database.fileCount(), 1u);
}

TEST_F(ScanDriver, FileSourceStopsAtItsLimitWithAnError) {
    std::string path = write("long.c", "0123456789");
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    FileByteSource source(fd, 4);
    FileScanRecord record;
    recordScan(source, record, 2);
    EXPECT_EQ(source.error(), EFBIG);
    ::close(fd);
}

// The counts shown on each delivery are those of that moment of the scan.
TEST_F(ScanDriver, ObserverSeesTheCountsOfEachNewLineDelivery) {
    CountsLog log;
    ASSERT_TRUE(scan(write("p.c", "a a\nb\n"), &log));
    EXPECT_EQ(log.calls, "0/1/1 0/1/2 0/1/2 1/1/2 1/2/3 1/2/3 ");
}

TEST_F(ScanDriver, LowFreeMemoryRegistersTheFileAndAsksToEnd) {
    std::string path = write("low.c", "x\n");
    memory.fix(7499);
    memory.refresh();
    auto failure = scanSourceFile(database, path, {nullptr, &memory});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->fault, ScanFault::memoryReserve);
    EXPECT_EQ(failure->message, "Out of memory");
    EXPECT_EQ(database.fileCount(), 1u);
    EXPECT_EQ(identifiers(), "");
    // Reading ahead stops there too: nothing after the file that found memory short.
    XrefDatabase ahead;
    auto failures = scanSourceFiles(ahead, {path, path}, 2, {nullptr, &memory});
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].fault, ScanFault::memoryReserve);
    EXPECT_EQ(ahead.fileCount(), 1u);
}

} // namespace

// Reading ahead on other threads must not change the database or the order of the messages.
TEST_F(ScanDriver, FilesReadAheadGiveTheSameDatabaseAsFilesInTurn) {
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        std::string text = "int id" + std::to_string(i % 5) + ", x" + std::to_string(i) + ";\n";
        for (int line = 0; line < i; ++line)
            text += "id" + std::to_string(line % 7) + " = x" + std::to_string(i) + ";\n";
        names.push_back(write("f" + std::to_string(i) + ".c", text));
        if (i % 9 == 4) names.push_back((dir / ("missing" + std::to_string(i) + ".c")).string());
    }
    for (const auto& name : names)
        scan(name);
    std::string inTurn = identifiers();
    std::string inTurnErrors = errors;
    std::vector<std::vector<std::uint32_t>> inTurnLineStarts;
    for (std::uint32_t f = 0; f < database.fileCount(); ++f)
        inTurnLineStarts.push_back(lineStarts(f));

    for (unsigned threads : {1u, 2u, 4u}) {
        SCOPED_TRACE(threads);
        XrefDatabase ahead;
        std::string aheadErrors;
        for (const ScanFailure& failure : scanSourceFiles(ahead, names, threads, {nullptr, &memory}))
            aheadErrors += failure.message;
        EXPECT_EQ(aheadErrors, inTurnErrors);
        ASSERT_EQ(ahead.fileCount(), database.fileCount());
        EXPECT_EQ(identifiersOf(ahead), inTurn);
        for (std::uint32_t f = 0; f < ahead.fileCount(); ++f) {
            const SourceFileEntry* file = ahead.files.entry(f);
            EXPECT_EQ(file->lineStarts.toVector(), inTurnLineStarts[f]);
            EXPECT_EQ(file->timeStamp, database.files.entry(f)->timeStamp);
        }
        EXPECT_EQ(ahead.totalLines, database.totalLines);
        EXPECT_EQ(ahead.totalReferences, database.totalReferences);
    }
}

// What the observer hears of each file, and where it stops the scan: the files done before stay whole,
// nothing of the files read ahead is registered, and the rest is as if only those files had been named.
TEST_F(ScanDriver, ObserverHearsEveryFileInOrderAndMayStopBetweenThem) {
    std::vector<std::string> names = {write("a.c", "alpha beta\nalpha\n"), (dir / "none.c").string(),
                                      write("b.c", "beta gamma\n")};
    for (int i = 0; i < 30; ++i)
        names.push_back(write("c" + std::to_string(i) + ".c", "delta" + std::to_string(i) + "\n"));

    struct Heard : ScanObserver {
        std::vector<std::string> files;
        std::size_t stopAfter = SIZE_MAX;
        bool fileDone(const ScannedFile& file) override {
            std::string text = std::to_string(file.position) + " " + fs::path(file.name).filename().string();
            if (file.failure) text += " failed";
            text += " " + std::to_string(file.counts.line) + "/" + std::to_string(file.counts.tokens) + "/" +
                    std::to_string(file.counts.references) + " after " + std::to_string(file.before.lines) + "/" +
                    std::to_string(file.before.identifiers) + "/" + std::to_string(file.before.references);
            files.push_back(text);
            return file.position != stopAfter;
        }
    };
    for (unsigned threads : {1u, 2u}) {
        SCOPED_TRACE(threads);
        Heard heard;
        heard.stopAfter = 2;
        XrefDatabase stopped;
        auto failures = scanSourceFiles(stopped, names, threads, {&heard, &memory});
        EXPECT_EQ(heard.files, (std::vector<std::string>{"0 a.c 2/2/3 after 0/0/0", "1 none.c failed 0/0/0 after 2/2/3",
                                                         "2 b.c 1/1/2 after 2/2/3"}));
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].message, "Unable to open input file " + names[1] + "\n");

        XrefDatabase named;
        scanSourceFiles(named, {names[0], names[1], names[2]}, 1, {nullptr, &memory});
        EXPECT_EQ(stopped.fileCount(), 3u);
        EXPECT_EQ(identifiersOf(stopped), identifiersOf(named));
        EXPECT_EQ(stopped.totalLines, named.totalLines);
        EXPECT_EQ(stopped.totalReferences, named.totalReferences);
    }
}
