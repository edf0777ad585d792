// The screen during scans and loads: Esc stops them, Alt-X ends the program, a resize repaints, and a
// scan in the browser gives the database a scan of the files one by one gives.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app_fixture.h"
#include "tv/screen.h"
#include "xref/database_file.h"
#include "xref/scan_driver.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class BusyScreenTest : public AppTest {
protected:
    BusyScreenTest() {
        dir = fs::path(testing::TempDir()) / ("brevant_busy_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (int i = 0; i < 5; ++i) {
            names.push_back((dir / ("part" + std::to_string(i) + ".c")).string());
            std::ofstream(names.back()) << "int name" << i << ";\nshared = name" << i << ";\n";
        }
    }
    ~BusyScreenTest() override { fs::remove_all(dir); }

    // The base names of the window's files, joined by blanks.
    static std::string filesOf(const BrowserWindow& window) {
        std::string files;
        for (std::uint32_t i = 0; i < window.database.fileCount(); ++i)
            files += std::string(files.empty() ? "" : " ") + window.database.files.entry(i)->baseName;
        return files;
    }

    fs::path dir;
    std::vector<std::string> names;
};

// Readings 12 ms apart give the first frame after the third file: the key read there stops the scan with
// three whole files, the fourth (already read ahead) is dropped, and the window shows what was scanned.
TEST_F(BusyScreenTest, EscOrCtrlCStopsAScanBetweenFilesAndSaysHowManyWereScanned) {
    for (std::uint16_t key : {kbEsc, kbCtrlC}) {
        SCOPED_TRACE(key);
        errors.clear();
        BrowserWindow* window = app->newWindow();
        clock.step = 12ms;
        driver.postKey(key);
        app->addSourceFiles(names);
        EXPECT_EQ(filesOf(*window), "part0.c part1.c part2.c");
        EXPECT_EQ(window->database.identifierCount(), 4u); // name0, name1, name2, shared
        EXPECT_EQ(window->database.totalLines, 6u);
        EXPECT_EQ(errors, std::vector<std::string>{"Scan cancelled: 3 of 5 files scanned."});
        // The identifier pane (window row 1 below the menu bar) lists what was scanned.
        EXPECT_EQ(text(2, 2, 5), "name0");
        EXPECT_EQ(text(2, 5, 6), "shared");
        EXPECT_FALSE(row(1 + 5).find("part") != std::string::npos) << "the dialog is gone";
        window->close();
    }
}

// A file that cannot be read counts among the files done: its error box comes as the scan reaches it, and
// a stop right after it leaves the list as it was, since nothing was recorded. Esc read only after the last
// file stops nothing.
TEST_F(BusyScreenTest, FailedFilesCountAmongTheFilesDone) {
    BrowserWindow* window = app->newWindow();
    std::string missing = (dir / "none.c").string();
    clock.step = 1s;
    driver.postKey(kbEsc);
    app->addSourceFiles({missing, names[0]});
    EXPECT_EQ(filesOf(*window), "none.c");
    EXPECT_EQ(errors, (std::vector<std::string>{"Unable to open input file " + missing + "\n",
                                                "Scan cancelled: 1 of 2 files scanned."}));
    EXPECT_EQ(text(2, 2, 7), "<empty>");

    errors.clear();
    driver.postKey(kbEsc);
    app->addSourceFiles({names[0]});
    EXPECT_EQ(filesOf(*window), "none.c part0.c");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(text(2, 2, 5), "name0");
}

// Alt-X during a command-line scan stops it without a message, drops the rest of the command line, and
// ends the event loop at its first pass.
TEST_F(BusyScreenTest, AltXStopsTheScanAndEndsTheProgram) {
    std::string database = (dir / "other.brv").string();
    {
        XrefDatabase other;
        ASSERT_FALSE(scanSourceFile(other, names[4]));
        ASSERT_FALSE(saveDatabaseFile(other, database));
    }
    clock.step = 1s;
    driver.postKey(kbAltX);
    app->processArguments({names[0], names[1], "-x", database, names[2]});
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(filesOf(*windows()[0]), "part0.c");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(app->execute(), cmQuit);
}

// A resize between two frames lays the screen out again; the dialog comes back whole, once.
TEST_F(BusyScreenTest, AResizeDuringAScanRepaintsTheDialogWhole) {
    app->newWindow();
    clock.step = 1s;
    driver.whenIdle([&] { driver.resizeTerminal(100, 25); });
    std::vector<std::string> screens;
    std::vector<int> widths;
    driver.onFlush = [&] {
        screens.push_back(driver.screenText());
        widths.push_back(TScreen::buffer.width());
    };
    app->addSourceFiles(names);
    driver.onFlush = nullptr;
    // The dialog as it comes up, the frame after part0.c (where the resize comes), the frame after part1.c.
    ASSERT_GE(screens.size(), 3u);
    const std::string& resized = screens[2];
    EXPECT_EQ(widths[1], 80);
    EXPECT_EQ(widths[2], 100);
    std::size_t labels = resized.find("Number of Lines: ");
    ASSERT_NE(labels, std::string::npos);
    EXPECT_EQ(resized.find("Number of Lines: ", labels + 1), std::string::npos);
    EXPECT_NE(resized.find("Number of References: "), std::string::npos);
    EXPECT_NE(resized.find("File     Total"), std::string::npos);
    EXPECT_NE(resized.find("/part1.c "), std::string::npos);
    EXPECT_EQ(currentWindow()->database.fileCount(), 5u);
}

// Esc during a load stops it and leaves no half database behind: its window closes again.
TEST_F(BusyScreenTest, EscStopsALoadAndClosesItsWindow) {
    std::string source = (dir / "many.c").string();
    {
        std::ofstream out(source);
        for (int i = 0; i < 500; ++i)
            out << "int id" << i << ";\n";
    }
    std::string database = (dir / "many.brv").string();
    {
        XrefDatabase many;
        ASSERT_FALSE(scanSourceFile(many, source));
        ASSERT_FALSE(saveDatabaseFile(many, database));
    }
    BrowserWindow* first = app->newWindow();
    clock.step = 1s;
    driver.postKey(kbEsc);
    app->openDatabaseFile(database);
    EXPECT_EQ(windows(), std::vector<BrowserWindow*>{first});
    EXPECT_EQ(errors, std::vector<std::string>{"Loading cancelled: the database was not opened."});
    EXPECT_EQ(app->lastWindowNumber(), 2u);

    // Without a key the same load opens the database.
    errors.clear();
    app->openDatabaseFile(database);
    EXPECT_EQ(windows().size(), 2u);
    EXPECT_EQ(currentWindow()->database.identifierCount(), 500u);
    EXPECT_TRUE(errors.empty());
}

// The browser scans on every core with frames between files; the database is the one a scan of the files
// one after another on one thread makes, byte for byte.
TEST_F(BusyScreenTest, ABrowserScanWritesTheBytesOfAScanFileByFile) {
    names.insert(names.begin() + 2, (dir / "none.c").string());
    for (int i = 0; i < 40; ++i) {
        names.push_back((dir / ("more" + std::to_string(i) + ".c")).string());
        std::ofstream out(names.back());
        for (int line = 0; line < i * 3; ++line)
            out << "v" << line % 11 << " = shared + w" << i << "; // c" << line << "\n";
    }
    XrefDatabase inTurn;
    for (const std::string& name : names)
        scanSourceFile(inTurn, name);
    std::ostringstream expected;
    ASSERT_TRUE(writeDatabase(inTurn, expected));

    clock.step = 10ms;
    app->processArguments(names);
    ASSERT_EQ(windows().size(), 1u);
    std::ostringstream browsed;
    ASSERT_TRUE(writeDatabase(windows()[0]->database, browsed));
    EXPECT_TRUE(browsed.str() == expected.str());
    EXPECT_EQ(errors, std::vector<std::string>{"Unable to open input file " + names[2] + "\n"});
}

} // namespace
