// The source text cache: the clock replacement, the window of lines read at recorded offsets, and files
// that are long-lined, CRLF, edited or gone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "viewer/cached_file.h"
#include "viewer/source_text_cache.h"
#include "viewer_fixture.h"
#include "xref/model.h"

namespace {

namespace fs = std::filesystem;

// Source files in a private directory, registered in a database with the line starts a scan records.
class SourceFiles {
public:
    SourceFiles() {
        static int made = 0;
        dir = fs::temp_directory_path() /
              ("viewer-cache-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
        fs::create_directories(dir);
    }
    ~SourceFiles() { fs::remove_all(dir); }

    SourceFileEntry* add(const std::string& fileName, const std::string& text, int deliveries = 1) {
        std::string path = (dir / fileName).string();
        write(path, text);
        return record(path, text, deliveries);
    }
    // Registers a file as a scan of `text` saw it, whatever stands on disk.
    SourceFileEntry* record(const std::string& path, const std::string& text, int deliveries = 1) {
        return viewertest::recordSource(database, path, text, deliveries);
    }
    static void write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    fs::path dir;
    XrefDatabase database;
};

std::string numberedLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

std::vector<std::string> linesOf(const LineList* lines) {
    std::vector<std::string> texts;
    if (lines == nullptr) return texts;
    for (ccIndex i = 0; i < lines->getCount(); ++i)
        texts.emplace_back(lines->text(i));
    return texts;
}

class SourceTextCacheTest : public ::testing::Test {
protected:
    ~SourceTextCacheTest() override { cache.clear(); }

    void show(SourceFileEntry* file, std::uint32_t first = 0, std::uint32_t count = 3) {
        cache.select(*file);
        cache.loadWindow(first, count);
    }

    SourceFiles files;
    SourceTextCache cache;
};

TEST_F(SourceTextCacheTest, FiveFilesFillTheSlotsAndASixthTakesOverTheFirstWithTwoUses) {
    std::vector<SourceFileEntry*> entries;
    for (char c : std::string("ABCDEF"))
        entries.push_back(files.add(std::string(1, c) + ".c", "file " + std::string(1, c) + "\n"));

    for (int i = 0; i < 5; ++i) {
        show(entries[i]);
        // Before: a new entry went to the first free position while `current` named the next slot, so
        // the first file shown after start came out blank.
        EXPECT_EQ(linesOf(cache.currentLines())[0], "file " + std::string(1, "ABCDE"[i])) << i;
    }
    ASSERT_EQ(cache.getCount(), 5);
    // Placing E took one use from each of A to D as the hand passed them.
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(cache.entryAt(slot)->useCount, 0) << slot;
    EXPECT_EQ(cache.entryAt(4)->useCount, 1);

    show(entries[5]);
    EXPECT_EQ(cache.current, 0);
    EXPECT_EQ(cache.entryAt(0)->name, entries[5]->name);
    EXPECT_EQ(cache.entryAt(0)->useCount, 2);
    EXPECT_EQ(linesOf(cache.currentLines())[0], "file F");
}

TEST_F(SourceTextCacheTest, ACachedFileIsSelectedWithoutReading) {
    SourceFileEntry* a = files.add("a.c", "alpha\n");
    SourceFileEntry* b = files.add("b.c", "beta\n");
    show(a);
    show(b);
    // The file changes on disk; the loaded window of a is still the one shown.
    SourceFiles::write(a->name, "changed\n");
    show(a);
    EXPECT_EQ(cache.current, 0);
    EXPECT_EQ(cache.entryAt(0)->useCount, 2);
    EXPECT_EQ(linesOf(cache.currentLines())[0], "alpha");
    // Another window of lines is read again.
    cache.loadWindow(0, 4);
    EXPECT_EQ(linesOf(cache.currentLines())[0], "changed");
}

TEST_F(SourceTextCacheTest, AWindowPastTheEndIsFilledWithEmptyLines) {
    SourceFileEntry* file = files.add("five.c", numberedLines(5));
    show(file, 0, 13);
    std::vector<std::string> expected = {"line 0", "line 1", "line 2", "line 3", "line 4"};
    expected.resize(13);
    EXPECT_EQ(linesOf(cache.currentLines()), expected);
}

TEST_F(SourceTextCacheTest, AWindowStartsAtTheRecordedStartOfItsFirstLine) {
    SourceFileEntry* file = files.add("long.c", numberedLines(30));
    show(file, 10, 13);
    std::vector<std::string> lines = linesOf(cache.currentLines());
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines.front(), "line 10");
    EXPECT_EQ(lines.back(), "line 22");
}

TEST_F(SourceTextCacheTest, AWindowBelowTheLastLineIsEmptyWhenNewlinesWereRecordedSeveralTimes) {
    SourceFileEntry* file = files.add("thrice.c", numberedLines(40), 3);
    ASSERT_EQ(file->lineStarts.getCount(), 120u);
    show(file, 38, 4);
    EXPECT_EQ(linesOf(cache.currentLines()), (std::vector<std::string>{"line 38", "line 39", "", ""}));
    // Before: the surplus copies after the recorded lines were taken for line starts, so rows past the
    // end of the file showed lines from its middle.
    show(file, 45, 2);
    EXPECT_EQ(linesOf(cache.currentLines()), (std::vector<std::string>{"", ""}));
}

TEST_F(SourceTextCacheTest, LinesAreKeptAsOneEntryWithoutLineEnds) {
    std::string longLine(300, 'x');
    std::string huge(100000, 'y');
    std::string text = longLine + "\n" + "crlf;\r\n" + std::string("a\0b\x01\x1b[2J\xff", 9) + "\n" + huge +
                       "\n" + "last\r\n" + "no newline";
    SourceFileEntry* file = files.add("odd.c", text);
    show(file, 0, 7);
    std::vector<std::string> lines = linesOf(cache.currentLines());
    ASSERT_EQ(lines.size(), 7u);
    // Before: a long line was read in pieces, shifting the lines after it off their numbers.
    EXPECT_EQ(lines[0], longLine);
    EXPECT_EQ(lines[1], "crlf;");
    EXPECT_EQ(lines[2], std::string("a\0b\x01\x1b[2J\xff", 9));
    EXPECT_EQ(lines[3], huge.substr(0, CachedFile::keptLineBytes));
    EXPECT_EQ(lines[4], "last");
    EXPECT_EQ(lines[5], "no newline");
    EXPECT_EQ(lines[6], "");
}

TEST_F(SourceTextCacheTest, EditedOrDeletedSourcesGiveWhatStandsAtTheOldOffsetsOrEmptyLines) {
    SourceFileEntry* file = files.add("edit.c", numberedLines(20));
    SourceFiles::write(file->name, "short\nfile\n");
    show(file, 0, 3);
    EXPECT_EQ(linesOf(cache.currentLines()), (std::vector<std::string>{"short", "file", ""}));
    show(file, 10, 3);
    EXPECT_EQ(linesOf(cache.currentLines()), (std::vector<std::string>{"", "", ""}));

    fs::remove(file->name);
    show(file, 0, 2);
    EXPECT_EQ(linesOf(cache.currentLines()), (std::vector<std::string>{"", ""}));
    // A window below the recorded lines (the file grew after the scan) is empty too.
    SourceFiles::write(file->name, numberedLines(100));
    show(file, 60, 2);
    EXPECT_EQ(linesOf(cache.currentLines()), (std::vector<std::string>{"", ""}));
}

// Before, a source name that had become a FIFO blocked the viewer in open, and /dev/zero (or a link to
// it) was read forever, one endless line.
TEST_F(SourceTextCacheTest, ANameThatNowLeadsToAFifoOrADeviceShowsAsAnEmptyFile) {
    ASSERT_EQ(::mkfifo((files.dir / "fifo.c").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", files.dir / "zero.c");
    fs::create_symlink(files.dir / "fifo.c", files.dir / "link.c");
    for (const std::string name : {"fifo.c", "zero.c", "link.c"}) {
        SCOPED_TRACE(name);
        SourceFileEntry* file = files.record((files.dir / name).string(), numberedLines(4));
        show(file, 0, 2);
        EXPECT_EQ(linesOf(cache.currentLines()), (std::vector<std::string>{"", ""}));
        show(file, 2, 2);
        EXPECT_EQ(linesOf(cache.currentLines()), (std::vector<std::string>{"", ""}));
    }
    SourceFileEntry* device = files.record("/dev/zero", numberedLines(4));
    show(device, 1, 1);
    EXPECT_EQ(linesOf(cache.currentLines()), std::vector<std::string>{""});
}

TEST_F(SourceTextCacheTest, ClearLeavesNoCurrentLinesUntilAFileIsSelected) {
    SourceFileEntry* file = files.add("a.c", "alpha\n");
    show(file);
    cache.clear();
    EXPECT_EQ(cache.getCount(), 0);
    EXPECT_EQ(cache.currentLines(), nullptr);
    cache.loadWindow(0, 3);
    EXPECT_EQ(cache.currentLines(), nullptr);
    show(file);
    EXPECT_EQ(linesOf(cache.currentLines())[0], "alpha");
}

TEST_F(SourceTextCacheTest, EntriesKeepWhatTheyReadByWhenTheDatabaseGoes) {
    SourceFiles other;
    SourceFileEntry* gone = other.add("gone.c", numberedLines(5));
    cache.select(*gone);
    auto* database = new XrefDatabase;
    SourceFileEntry* copy = database->addFile(gone->name, 1);
    copy->lineStarts.assign(gone->lineStarts.toVector());
    cache.select(*copy);
    delete database;
    // The entry was read with copies of the name and line starts, not pointers into the database.
    cache.loadWindow(2, 2);
    EXPECT_EQ(linesOf(cache.currentLines()), (std::vector<std::string>{"line 2", "line 3"}));
}

TEST_F(SourceTextCacheTest, TheSamePathInTwoDatabasesReadsWithTheOffsetsOfTheOneShown) {
    SourceFileEntry* first = files.add("same.c", numberedLines(10));
    SourceFiles other;
    // A scan of an earlier version, whose first line was one byte longer.
    SourceFileEntry* second = other.record(first->name, "line 0x\nline 1\n");
    show(first, 1, 1);
    EXPECT_EQ(linesOf(cache.currentLines())[0], "line 1");
    show(second, 1, 1);
    EXPECT_EQ(cache.getCount(), 1);
    EXPECT_EQ(linesOf(cache.currentLines())[0], "ine 1");
}

} // namespace
