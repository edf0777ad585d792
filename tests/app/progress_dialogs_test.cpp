// The scanning and loading dialogs: their fixed texts, the 50-line steps and the percentages.
#include "app/progress_dialogs.h"

#include <chrono>
#include <fstream>
#include <string>
#include <vector>
#include <map>
#include <set>

#include "app_fixture.h"

namespace {

// The desktop starts below the menu bar: a dialog's row r lies on screen row 1 + top + r.
constexpr int scanTop = 1 + 5;
constexpr int loadTop = 1 + 4;

std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

class ProgressDialogTest : public AppTest {
protected:
    ProgressDialogTest() { app->newWindow(); }
    std::string scanCell(int column, int dialogRow, int width = 9) const {
        return text(15 + column, scanTop + dialogRow, width);
    }
};

TEST_F(ProgressDialogTest, ScanDialogShowsItsLabelsAndNoNumbersUntilShownWithSome) {
    ScanProgressDialog dialog("inventory.c");
    deskTop->insert(&dialog);
    EXPECT_EQ(text(15 + 4, scanTop + 4, 17), "Number of Lines: ");
    EXPECT_EQ(text(15 + 4, scanTop + 5, 18), "Number of Tokens: ");
    EXPECT_EQ(text(15 + 4, scanTop + 6, 22), "Number of References: ");
    EXPECT_EQ(text(15 + 30, scanTop + 2, 14), "File     Total");
    for (int r : {4, 5, 6})
        EXPECT_EQ(scanCell(30, r, 18), std::string(18, ' ')) << r;
    EXPECT_NE(row(scanTop).find("inventory.c"), std::string::npos);

    // References beyond 16 bits are shown whole; a redraw (as after a resize) keeps texts and numbers.
    dialog.showFile("second.c", ScanNumbers{{100, 6, 70002}, {400, 9, 71002}});
    dialog.drawView();
    EXPECT_NE(row(scanTop).find("second.c"), std::string::npos);
    EXPECT_EQ(row(scanTop).find("inventory.c"), std::string::npos);
    EXPECT_EQ(text(15 + 4, scanTop + 4, 17), "Number of Lines: ");
    EXPECT_EQ(scanCell(30, 4, 18), "100       400     ");
    EXPECT_EQ(scanCell(30, 5, 18), "6         9       ");
    EXPECT_EQ(scanCell(30, 6, 18), "70002     71002   ");

    // The next file starts as a dialog of its own: no numbers of the file before.
    dialog.showFile("third.c", std::nullopt);
    for (int r : {4, 5, 6})
        EXPECT_EQ(scanCell(30, r, 18), std::string(18, ' ')) << r;
    deskTop->remove(&dialog);
}

TEST_F(ProgressDialogTest, LoadDialogShowsPercentagesLeftOfItsCaption) {
    LoadProgressDialog dialog("Retrieving shop.brv");
    deskTop->insert(&dialog);
    dialog.showCaption();
    EXPECT_EQ(text(15 + 20, loadTop + 4, 18), "percent completed.");
    for (int percent : {0, 10, 90}) {
        dialog.percentRead(percent);
        EXPECT_EQ(text(15 + 14, loadTop + 4, 2), padded(std::to_string(percent), 2));
    }
    // A redraw (as after a resize) keeps the caption and the percentage.
    dialog.drawView();
    EXPECT_EQ(text(15 + 20, loadTop + 4, 18), "percent completed.");
    EXPECT_EQ(text(15 + 14, loadTop + 4, 2), "90");
    EXPECT_NE(row(loadTop).find("Retrieving shop.brv"), std::string::npos);
    deskTop->remove(&dialog);
}

TEST(ShortenInMiddle, KeepsBothEndsOfALongTitle) {
    EXPECT_EQ(shortenInMiddle("short.c", 37), "short.c");
    std::string longName = "Retrieving /home/user/projects/" + std::string(80, 'x') + "/kernel.brv";
    std::string shortened = shortenInMiddle(longName, 37);
    EXPECT_EQ(shortened.size(), 37u);
    EXPECT_EQ(shortened.substr(0, 11), "Retrieving ");
    EXPECT_EQ(shortened.substr(shortened.size() - 10), "kernel.brv");
    EXPECT_NE(shortened.find("..."), std::string::npos);
}

// What the scanning dialog showed at each frame of a scan: its title row and its number columns.
struct Frame {
    std::string title;
    bool titled(const std::string& name) const { return title.find("/" + name + " ") != std::string::npos; }
    std::uint64_t fileLines, fileTokens, fileReferences, totalLines, totalIdentifiers, totalReferences;
    bool numbers;
};

class ScanFramesTest : public ProgressDialogTest {
protected:
    std::string write(const std::string& name, const std::string& text) {
        std::string path = testing::TempDir() + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    static std::string lines(int count, const std::string& prefix, bool numbered) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += prefix + (numbered ? std::to_string(i) : "") + ";\n";
        return text;
    }
    std::uint64_t number(int column, int dialogRow, int width) const {
        std::string cell = scanCell(column, dialogRow, width);
        return std::stoull(cell);
    }
    // Scans `names` and keeps each flush that showed the dialog.
    std::vector<Frame> framesOf(const std::vector<std::string>& names) {
        std::vector<Frame> frames;
        driver.onFlush = [&] {
            if (text(15 + 4, scanTop + 4, 17) != "Number of Lines: ") return;
            Frame frame{};
            frame.title = row(scanTop);
            frame.numbers = scanCell(30, 4, 1) != " ";
            if (frame.numbers) {
                frame.fileLines = number(30, 4, 10);
                frame.fileTokens = number(30, 5, 10);
                frame.fileReferences = number(30, 6, 10);
                frame.totalLines = number(40, 4, 8);
                frame.totalIdentifiers = number(40, 5, 8);
                frame.totalReferences = number(40, 6, 8);
            }
            frames.push_back(frame);
        };
        app->addSourceFiles(names);
        driver.onFlush = nullptr;
        return frames;
    }
};

// With a frame after every file, each frame shows the file just done as its own dialog stood at its end:
// the numbers of its last 50-line step, and totals of that moment.
TEST_F(ScanFramesTest, EachFrameShowsTheFileJustDoneAsItsOwnDialogStoodAtItsEnd) {
    clock.step = std::chrono::seconds(1);
    std::vector<std::string> names = {write("lines300.c", lines(300, "a", false)), write("lines49.c", lines(49, "a", false)),
                                      write("new120.c", lines(120, "v", true)), write("lines130.c", lines(130, "a", false))};
    std::vector<Frame> frames = framesOf(names);
    // The dialog as it comes up, then one frame per file.
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_TRUE(frames[0].titled("lines300.c"));
    EXPECT_FALSE(frames[0].numbers);

    EXPECT_TRUE(frames[1].titled("lines300.c"));
    ASSERT_TRUE(frames[1].numbers);
    EXPECT_EQ(frames[1].fileLines, 250u); // the last step below the file's 300 lines
    EXPECT_EQ(frames[1].totalLines, 250u);
    EXPECT_EQ(frames[1].fileTokens, 1u);
    EXPECT_EQ(frames[1].totalIdentifiers, 1u);

    EXPECT_TRUE(frames[2].titled("lines49.c")); // fewer than 51 lines: the fixed texts alone
    EXPECT_FALSE(frames[2].numbers);

    const Frame& fresh = frames[3];
    EXPECT_TRUE(fresh.titled("new120.c"));
    ASSERT_TRUE(fresh.numbers);
    EXPECT_EQ(fresh.fileLines, 100u);
    EXPECT_EQ(fresh.totalLines, 349u + 100u); // the earlier files' lines and this file's so far
    // At the delivery of the newline after line 100, v0 to v100 are recorded: the identifiers of that
    // moment are the one of the earlier files and those 101, not the file's 120.
    EXPECT_EQ(fresh.fileTokens, 101u);
    EXPECT_EQ(fresh.fileReferences, 101u);
    EXPECT_EQ(fresh.totalIdentifiers, 1u + 101u);
    EXPECT_EQ(fresh.totalReferences, 349u + fresh.fileReferences);

    EXPECT_TRUE(frames[4].titled("lines130.c"));
    EXPECT_EQ(frames[4].fileLines, 100u); // never 130: the dialog is gone before that would show
    EXPECT_EQ(frames[4].totalLines, 469u + 100u);

    EXPECT_EQ(row(scanTop).find("lines130.c"), std::string::npos);
    EXPECT_EQ(currentWindow()->database.totalLines, 599u);
}

// Frames are paced by the clock, not by the files: readings 10 ms apart give a frame every 40 ms, and a
// clock that stands still gives none after the first.
TEST_F(ScanFramesTest, FramesComeAtMostThirtyTimesASecondOfTheClock) {
    std::vector<std::string> names;
    for (int i = 0; i < 120; ++i)
        names.push_back(write("small" + std::to_string(i) + ".c", "x" + std::to_string(i) + ";\n"));
    struct Case {
        std::chrono::milliseconds step;
        std::size_t frames;
    };
    for (const Case& c : {Case{std::chrono::milliseconds(0), 1}, Case{std::chrono::milliseconds(10), 1 + 30}}) {
        SCOPED_TRACE(c.step.count());
        clock.step = c.step;
        auto start = clock.now();
        std::size_t frames = framesOf(names).size();
        auto elapsed = clock.now() - start;
        EXPECT_EQ(frames, c.frames);
        EXPECT_LE(frames - 1, static_cast<std::size_t>(elapsed / std::chrono::milliseconds(1) * 30 / 1000));
    }
}

} // namespace

namespace {

// The load road: a database of 1000 identifiers reports 0, 10 ... 90 percent while it is read.
TEST_F(ProgressDialogTest, LoadOfADatabaseShowsItsPercentagesWhileItRuns) {
    std::string source = testing::TempDir() + "/ids1000.c";
    std::string database = testing::TempDir() + "/ids1000.brv";
    {
        std::ofstream out(source);
        for (int i = 0; i < 1000; ++i)
            out << "int id" << i << ";\n";
    }
    app->addSourceFile(source);
    currentWindow()->fileName = database;
    command(cmSave);
    ASSERT_TRUE(errors.empty());

    std::set<std::string> seen;
    driver.onFlush = [&] {
        if (text(15 + 20, loadTop + 4, 18) == "percent completed.")
            seen.insert(text(15 + 14, loadTop + 4, 2));
    };
    app->openDatabaseFile(database);
    driver.onFlush = nullptr;
    std::set<std::string> expected;
    for (int percent = 0; percent < 100; percent += 10)
        expected.insert(padded(std::to_string(percent), 2));
    for (const std::string& percent : expected)
        EXPECT_TRUE(seen.count(percent)) << percent;
    EXPECT_EQ(currentWindow()->database.identifierCount(), 1000u);
}

} // namespace
