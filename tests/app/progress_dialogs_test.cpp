// The scanning and loading dialogs: their fixed texts, the 50-line steps and the percentages.
#include "app/progress_dialogs.h"

#include <fstream>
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

TEST_F(ProgressDialogTest, ScanDialogShowsItsLabelsAndNoNumbersBeforeLineFifty) {
    ScanProgressDialog dialog("inventory.c");
    deskTop->insert(&dialog);
    dialog.showLabels();
    dialog.lineScanned({49, 7, 30}, currentWindow()->database);
    EXPECT_EQ(text(15 + 4, scanTop + 4, 17), "Number of Lines: ");
    for (int r : {4, 5, 6})
        EXPECT_EQ(scanCell(30, r, 18), std::string(18, ' ')) << r;
    EXPECT_EQ(text(15 + 4, scanTop + 5, 18), "Number of Tokens: ");
    EXPECT_EQ(text(15 + 4, scanTop + 6, 22), "Number of References: ");
    EXPECT_EQ(text(15 + 30, scanTop + 2, 14), "File     Total");
    EXPECT_NE(row(scanTop).find("inventory.c"), std::string::npos);
    deskTop->remove(&dialog);
}

TEST_F(ProgressDialogTest, ScanDialogChangesEveryFiftyLinesWithFileAndTotalColumns) {
    currentWindow()->database.totalLines = 300;
    currentWindow()->database.totalReferences = 1000;
    ScanProgressDialog dialog("second.c");
    deskTop->insert(&dialog);
    dialog.showLabels();

    struct Step {
        std::uint64_t line, tokens, references;
        const char* fileLine;
        const char* totalLine;
    };
    const Step steps[] = {
        {50, 4, 70000, "50", "350"}, // first change at line 50; references beyond 16 bits shown whole
        {99, 5, 70001, "50", "350"}, // not yet 50 past the line shown
        {100, 6, 70002, "100", "400"},
    };
    for (const Step& s : steps) {
        dialog.lineScanned({s.line, s.tokens, s.references}, currentWindow()->database);
        SCOPED_TRACE(s.line);
        EXPECT_EQ(scanCell(30, 4, 3), padded(s.fileLine, 3));
        EXPECT_EQ(scanCell(40, 4, 3), s.totalLine);
    }
    EXPECT_EQ(scanCell(30, 5, 1), "6");
    EXPECT_EQ(scanCell(30, 6, 5), "70002");
    EXPECT_EQ(scanCell(40, 5, 1), "0");
    EXPECT_EQ(scanCell(40, 6, 5), "71002");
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
    dialog.drawView();
    EXPECT_EQ(text(15 + 20, loadTop + 4, 18), "percent completed.");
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

// The scan road: the screen shows the File column's line count at 50 and 100 while a 130-line file is
// scanned, and the dialog is gone afterwards.
TEST_F(ProgressDialogTest, ScanOfAFileShowsFiftyThenHundredLinesWhileItRuns) {
    std::string path = testing::TempDir() + "/lines130.c";
    {
        std::ofstream out(path);
        for (int i = 0; i < 130; ++i)
            out << "int v" << i << ";\n";
    }
    std::map<std::string, int> seen;
    driver.onFlush = [&] { ++seen[text(15 + 30, scanTop + 4, 3)]; };
    app->addSourceFile(path);
    driver.onFlush = nullptr;
    EXPECT_TRUE(seen.count("50 "));
    EXPECT_TRUE(seen.count("100"));
    EXPECT_FALSE(seen.count("130"));
    EXPECT_EQ(row(scanTop).find("lines130.c"), std::string::npos);
    EXPECT_EQ(currentWindow()->database.totalLines, 130u);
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
