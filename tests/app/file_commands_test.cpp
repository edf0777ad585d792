// The file commands through their dialogs: save, save as, open, add source, and what each reports.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app_fixture.h"
#include "browser/identifier_list_box.h"
#include "tv/history_store.h"
#include "xref/database_file.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh directory under the test temp dir holding shop.c; the destructor removes
// it again, so nothing a test writes there outlives it.
class FileCommandsTest : public AppTest {
protected:
    FileCommandsTest() {
        // The process id in the name keeps two test processes that run at once from sharing one
        // directory.
        dir = fs::path(testing::TempDir()) / ("brevant_files_" + std::to_string(::getpid()));
        // Clears what an earlier run that ended early may have left before the directory is made
        // again.
        fs::remove_all(dir);
        fs::create_directories(dir);
        source = (dir / "shop.c").string();
        // stock appears both as a global and as a parameter, so the source gives two identifiers,
        // stock and price, which the counts of 2 below rely on.
        std::ofstream(source) << "int stock;\nint price(int stock) { return stock; }\n";
    }
    ~FileCommandsTest() override { fs::remove_all(dir); }

    // Queues a command and what the dialog it opens will read: the events before execView go to it.
    void commandWithDialog(std::uint16_t cmd, const std::string& typed, std::uint16_t endKey = kbEnter) {
        // The command goes first so that its dialog is open when the typed text and the end key
        // are read; kbEnter accepts the name, kbEsc cancels the dialog, and run() pumps the whole
        // queue.
        driver.postCommand(cmd);
        driver.postText(typed);
        driver.postKey(endKey);
        run();
    }
    static std::string readFile(const std::string& path) {
        // Read in binary so that a byte-for-byte comparison sees no newline translation.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir;
    std::string source;
};

// With no window neither command opens the Save As dialog, makes a window or reports anything.
TEST_F(FileCommandsTest, SaveAndSaveAsWithNoWindowDoNothing) {
    for (std::uint16_t cmd : {cmSave, cmSaveAs}) {
        EXPECT_FALSE(screenShows({"Save As"}, [&] { command(cmd); }));
    }
    EXPECT_TRUE(windows().empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(FileCommandsTest, SaveAsksForANameOnceThenWritesWithoutDialog) {
    app->newWindow();
    app->addSourceFile(source);
    std::string target = (dir / "shop.brv").string();
    // The first Save on an unnamed window opens the dialog, and the typed path becomes the
    // window's fileName.
    commandWithDialog(cmSave, target);
    ASSERT_TRUE(fs::exists(target));
    EXPECT_EQ(currentWindow()->fileName, target);

    // The file is removed so that the second Save, which must not show the dialog, is seen to
    // write by the file coming back.
    fs::remove(target);
    EXPECT_FALSE(screenShows({"Save As"}, [&] { command(cmSave); }));
    EXPECT_TRUE(fs::exists(target));

    // Save as asks again even with a name; cancelling keeps the old name and writes nothing.
    fs::remove(target);
    EXPECT_TRUE(screenShows({"Save As"}, [&] { commandWithDialog(cmSaveAs, "other.brv", kbEsc); }));
    EXPECT_EQ(currentWindow()->fileName, target);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(errors.empty());
}

// The dialog refuses a directory that does not exist; a name stored earlier can still point there.
TEST_F(FileCommandsTest, FailedSaveKeepsTheName) {
    app->newWindow();
    std::string target = (dir / "missing" / "shop.brv").string();
    currentWindow()->fileName = target;
    // A window with a name saves without a dialog, so the write itself fails: one error box, the
    // name and the window both stay.
    command(cmSave);
    EXPECT_EQ(errors, std::vector<std::string>{"Unable to Save the file"});
    EXPECT_EQ(currentWindow()->fileName, target);
    EXPECT_EQ(windows().size(), 1u);
}

// Before, Save As onto an existing file replaced it without asking: a C source became a database.
TEST_F(FileCommandsTest, SaveAsOntoAnotherFileAsksAndNoKeepsItAndAsksForAnotherName) {
    app->newWindow();
    app->addSourceFile(source);
    // The source's bytes before the attempts, to show that each No leaves the file untouched.
    const std::string text = readFile(source);
    const std::vector<std::string> question = {"Confirm", "Overwrite", "shop.c?", "Yes", "No"};
    EXPECT_TRUE(screenShows(question, [&] {
        // Save As, the source's path, Enter: the Confirm box opens; n answers No, the dialog comes
        // back, and Esc cancels it.
        driver.postCommand(cmSaveAs);
        driver.postText(source);
        driver.postKey(kbEnter);
        driver.postText("n");
        driver.postKey(kbEsc);
        run();
    }));
    EXPECT_EQ(readFile(source), text);
    // A cancelled Save As gives the window no name at all.
    EXPECT_TRUE(currentWindow()->fileName.empty());

    // No, then another name in the dialog that comes back.
    std::string other = (dir / "other.brv").string();
    driver.postCommand(cmSaveAs);
    driver.postText(source);
    driver.postKey(kbEnter);
    // After No, the dialog that comes back reads the other name, and the save goes there.
    driver.postText("n");
    driver.postText(other);
    driver.postKey(kbEnter);
    run();
    EXPECT_EQ(readFile(source), text);
    EXPECT_EQ(currentWindow()->fileName, other);
    EXPECT_TRUE(isDatabaseFile(other));

    driver.postCommand(cmSaveAs);
    driver.postText(source);
    driver.postKey(kbEnter);
    // y answers Yes: the source is replaced by a database and the window takes its name.
    driver.postText("y");
    run();
    EXPECT_TRUE(isDatabaseFile(source));
    EXPECT_EQ(currentWindow()->fileName, source);
    EXPECT_TRUE(errors.empty());
}

TEST_F(FileCommandsTest, TheWindowsOwnDatabaseIsReplacedWithoutAQuestionButNotAFilePutInItsPlace) {
    app->newWindow();
    app->addSourceFile(source);
    std::string target = (dir / "shop.brv").string();
    commandWithDialog(cmSave, target);
    ASSERT_TRUE(isDatabaseFile(target));
    // The file at the name is the one this window wrote, so neither Save nor Save As onto it asks.
    EXPECT_FALSE(screenShows({"Overwrite"}, [&] { command(cmSave); }));
    EXPECT_FALSE(screenShows({"Overwrite"}, [&] { commandWithDialog(cmSaveAs, target); }));
    // A window loaded from the file owns it too.
    app->openDatabaseFile(target);
    EXPECT_FALSE(screenShows({"Overwrite"}, [&] { commandWithDialog(cmSaveAs, target); }));

    // Another program put a file under the name: Save asks, and No goes to the dialog.
    std::ofstream(dir / "notes.txt") << "notes\n";
    // The rename puts a different file under the window's name without the window writing it.
    fs::rename(dir / "notes.txt", target);
    std::string other = (dir / "other.brv").string();
    EXPECT_TRUE(screenShows({"Overwrite", "shop.brv?"}, [&] {
        // Save asks although the window has a name; n leads to the Save As dialog, which reads the
        // other name.
        driver.postCommand(cmSave);
        driver.postText("n");
        driver.postText(other);
        driver.postKey(kbEnter);
        run();
    }));
    // The file put under the name is left as it was.
    EXPECT_EQ(readFile(target), "notes\n");
    EXPECT_EQ(currentWindow()->fileName, other);
    EXPECT_TRUE(isDatabaseFile(other));
    EXPECT_TRUE(errors.empty());
}

TEST_F(FileCommandsTest, OpenLoadsIntoANewWindowThatAsksForANameOnSave) {
    BrowserWindow* first = app->newWindow();
    app->addSourceFile(source);
    std::string target = (dir / "shop.brv").string();
    commandWithDialog(cmSave, target);

    // Opening the saved file makes a second window, numbered 2, with the first's identifiers.
    commandWithDialog(cmOpenDatabase, target);
    ASSERT_EQ(windows().size(), 2u);
    BrowserWindow* loaded = currentWindow();
    EXPECT_NE(loaded, first);
    EXPECT_EQ(loaded->number, 2);
    EXPECT_EQ(loaded->title, "Xref Data Base");
    EXPECT_EQ(loaded->database.identifierCount(), first->database.identifierCount());
    // A loaded window has no fileName, so Save opens the dialog; Esc cancels it.
    EXPECT_TRUE(loaded->fileName.empty());
    EXPECT_TRUE(screenShows({"Save As"}, [&] { commandWithDialog(cmSave, "", kbEsc); }));
    EXPECT_TRUE(errors.empty());
}

TEST_F(FileCommandsTest, OpenWarnsAboutANewerSource) {
    app->newWindow();
    app->addSourceFile(source);
    std::string target = (dir / "shop.brv").string();
    commandWithDialog(cmSave, target);
    // Moves the source's write time an hour past the stamp the database stored, so the open warns
    // of a newer source.
    fs::last_write_time(source, fs::last_write_time(source) + std::chrono::hours(1));

    app->openDatabaseFile(target);
    EXPECT_EQ(errors,
              std::vector<std::string>{"\x03The disk file \"" + source +
                                       "\" is newer.\n\x03You might want to rebuild this XRef DataBase."});
}

// A wide database of 200 identifiers n000..n199 whose record of n150 is damaged; its path.
std::string damagedWideDatabase(const fs::path& dir) {
    XrefDatabase db;
    db.addFile("far.c", std::int64_t{1} << 40); // a stamp that only the wide layout holds
    // n%03d pads to three digits, e.g. i = 7 gives n007; the 8-byte buffer holds the four
    // characters and the null, and each name gets an occurrence at line i.
    for (int i = 0; i < 200; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "n%03d", i);
        db.addOccurrence(name, static_cast<std::uint32_t>(i));
    }
    std::string path = (dir / "wide.brv").string();
    EXPECT_FALSE(saveDatabaseFile(db, path));
    // The file is opened for reading and writing both: it is read whole, then one byte is written
    // in place.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), {});
    // The search string is built with an explicit length of 6, so its embedded null byte is
    // searched for too; the put position goes to where those bytes start.
    file.seekp(static_cast<std::streamoff>(bytes.find(std::string("\xFEn150\0", 6))));
    // Overwrites the first byte found, which breaks the record of n150.
    file.put('x');
    return path;
}

TEST_F(FileCommandsTest, AWideDatabaseShowsAtOnceAndTellsOfDamageWhenAPaneMeetsIt) {
    // No error at open: the damage is not met until a pane reaches it, while n000 already shows on
    // row 2.
    app->openDatabaseFile(damagedWideDatabase(dir));
    run();
    BrowserWindow* window = currentWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(window->database.identifierCount(), 200u);
    EXPECT_NE(row(2).find("n000"), std::string::npos);

    // Going to an identifier beyond the damage meets it: one error box, and the list ends before it.
    ASSERT_FALSE(window->identifierPane->findIdentifier("n170"));
    run();
    EXPECT_EQ(errors, std::vector<std::string>{"Fail Token Signature!"});
    EXPECT_EQ(window->database.identifierCount(), 150u);
    EXPECT_EQ(window->identifierPane->range, 150);
    EXPECT_EQ(window->identifierPane->focused, 0);

    // What is left saves whole and opens again without a word.
    std::string target = (dir / "kept.brv").string();
    // The Save As writes the 150 left without a new error, and opening that file gives no error
    // either.
    commandWithDialog(cmSaveAs, target);
    EXPECT_EQ(errors.size(), 1u);
    app->openDatabaseFile(target);
    run();
    EXPECT_EQ(currentWindow()->database.identifierCount(), 150u);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(FileCommandsTest, DamageThatASaveMeetsIsToldBeforeAnythingIsWritten) {
    app->openDatabaseFile(damagedWideDatabase(dir));
    run();
    std::string target = (dir / "copy.brv").string();
    // Save As meets the damage before it writes: the error box comes and copy.brv is not made.
    commandWithDialog(cmSaveAs, target);
    EXPECT_EQ(errors, std::vector<std::string>{"Fail Token Signature!"});
    EXPECT_FALSE(fs::exists(target));
    // Told once, the save writes what is left.
    command(cmSave);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(FileCommandsTest, OpenFailuresLeaveTheNewWindowOpen) {
    // A missing file reports that it cannot be opened, and the window made for it stays open.
    app->openDatabaseFile((dir / "none.brv").string());
    // With the figure at 9999 the second open reports too little memory, and its window stays too,
    // hence two windows.
    setFreeMemory(9999);
    app->openDatabaseFile((dir / "none.brv").string());
    EXPECT_EQ(errors, (std::vector<std::string>{"Unable to Open the file.",
                                                "Not enought memory to retrieve the file."}));
    EXPECT_EQ(windows().size(), 2u);
}

TEST_F(FileCommandsTest, DiagnosticModeWritesTheIdentifierCountAfterOpenEvenWhenCancelled) {
    // -md turns on diagnostic mode: after Open, even when cancelled, column 30 of the top line
    // shows the identifier count (2) padded to ten columns, and the banner at column 40 stays.
    app->processArguments({"-md"});
    app->newWindow();
    app->addSourceFile(source); // stock, price
    commandWithDialog(cmOpenDatabase, "", kbEsc);
    EXPECT_EQ(text(30, 0, 10), "2         ");
    EXPECT_EQ(text(40, 0, 23), bannerText);
}

// Every frame of a scan shows the free-memory figure of its moment (with or without "-md").
TEST_F(FileCommandsTest, EveryFrameOfAScanShowsTheFreeMemoryFigureOfItsMoment) {
    // Three files of two lines each, so the scan makes one frame per file after the first.
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        names.push_back((dir / ("d" + std::to_string(i) + ".c")).string());
        std::ofstream(names.back()) << "x;\ny;\n";
    }
    app->newWindow();
    clock.step = std::chrono::seconds(1);
    std::int64_t figure = 1 << 20;
    int frames = 0;
    driver.onFlush = [&] {
        // Only frames that show the scan dialog's Number of Lines label on screen row 10 (menu
        // bar, then window rows) are counted.
        if (row(1 + 5 + 4).find("Number of Lines") == std::string::npos) return;
        // The first counted frame is where the first figure is fixed, so only the later frames are
        // checked against it.
        if (frames++ > 0) {
            // The figure's 12 columns end one column before the right edge of the 80-column
            // screen, on the bottom row 24.
            EXPECT_EQ(text(80 - 13, 24, 12), freeFigureText(figure));
        }
        // The next frame must show a new figure.
        app->memory().fix(++figure);
    };
    app->addSourceFiles(names);
    driver.onFlush = nullptr;
    EXPECT_EQ(frames, 4); // the dialog as it comes up, then a frame per file
}

TEST_F(FileCommandsTest, AltDWritesTheIdentifierCountOnTheTopLine) {
    app->newWindow();
    app->addSourceFile(source); // stock, price
    // Alt-D writes the identifier count, 2, at column 30 of the top line without -md.
    driver.postKey(kbAltD);
    run();
    EXPECT_EQ(text(30, 0, 3), "2  ");
}

TEST_F(FileCommandsTest, AddNewSourceMakesAWindowWhenNoneExistsAndCancelMakesNone) {
    // Esc cancels the dialog and no window is made; with Enter the command makes window 1 holding
    // the one source.
    commandWithDialog(cmAddSource, source, kbEsc);
    EXPECT_TRUE(windows().empty());
    commandWithDialog(cmAddSource, source);
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(currentWindow()->number, 1);
    EXPECT_EQ(currentWindow()->database.fileCount(), 1u);
}

TEST_F(FileCommandsTest, AddSourceThatCannotBeOpenedKeepsTheWindow) {
    app->newWindow();
    // The file that cannot be opened still counts among the window's files, fileCount 1, after its
    // error box.
    app->addSourceFile((dir / "none.c").string());
    EXPECT_EQ(errors,
              std::vector<std::string>{"Unable to open input file " + (dir / "none.c").string() + "\n"});
    EXPECT_EQ(windows().size(), 1u);
    EXPECT_EQ(currentWindow()->database.fileCount(), 1u);
}

TEST_F(FileCommandsTest, RefusedDialogsShowTheLowMemoryMessageAndDoNothingMore) {
    // memoryLow makes lowMemory() answer true, so each of the three dialogs is refused with the
    // same message and no window is made.
    app->memoryLow = true;
    command(cmOpenDatabase);
    command(cmAddSource);
    command(cmChangeDirectory);
    EXPECT_EQ(errors, std::vector<std::string>(3, "Not enough memory available to complete operation."));
    EXPECT_TRUE(windows().empty());
}

TEST_F(FileCommandsTest, CommandsActOnTheWindowThatLastReceivedTheFocus) {
    BrowserWindow* first = app->newWindow();
    BrowserWindow* second = app->newWindow();
    // Alt-1 focuses window 1; the add and the save that follow both act on it and leave the second
    // window empty and unnamed.
    driver.postKey(kbAlt1);
    run();
    ASSERT_EQ(currentWindow(), first);

    commandWithDialog(cmAddSource, source);
    std::string target = (dir / "first.brv").string();
    commandWithDialog(cmSave, target);
    EXPECT_EQ(first->database.fileCount(), 1u);
    EXPECT_EQ(second->database.fileCount(), 0u);
    EXPECT_EQ(first->fileName, target);
    EXPECT_TRUE(second->fileName.empty());
    EXPECT_TRUE(fs::exists(target));
}

TEST_F(FileCommandsTest, DialogsShowTheirTitlesLabelsAndButtons) {
    app->newWindow();
    struct DialogCase {
        std::uint16_t cmd;
        std::vector<std::string> shown;
    };
    // Each case lists texts that must appear in this order on one flushed screen while the dialog
    // is open; Esc then cancels it.
    const DialogCase cases[] = {
        {cmAddSource, {"Open a File", "Name", "Open"}},
        {cmOpenDatabase, {"Retrieve XRef DataBase", "Name", "*.brv", "Open"}},
        {cmSaveAs, {"Save As", "Name", "*.brv", "OK"}},
        {cmChangeDirectory, {"Change Directory"}},
    };
    for (const DialogCase& c : cases) {
        EXPECT_TRUE(screenShows(c.shown, [&] { commandWithDialog(c.cmd, "", kbEsc); })) << c.shown.front();
    }
}

// All three file dialogs share one history list; the directory dialog keeps its own.
TEST_F(FileCommandsTest, FileDialogsShareTheirHistory) {
    app->newWindow();
    std::string target = (dir / "shared.brv").string();
    // The saved path goes first in the file-name history; the directory history stays empty, as
    // the fixture clears both.
    commandWithDialog(cmSaveAs, target);
    ASSERT_GT(historyCount(fileNameHistory), 0u);
    EXPECT_EQ(historyStr(fileNameHistory, 0), target);
    EXPECT_EQ(historyCount(directoryHistory), 0u);
}

TEST_F(FileCommandsTest, ScanWithTooLittleMemoryEndsTheProgram) {
    app->newWindow();
    // EXPECT_EXIT runs the block in a child process; echo sends the error box to standard error,
    // where Out of memory must appear, and a free figure of 7499 ends the scan with exit code 1.
    EXPECT_EXIT(
        {
            app->echo = true;
            setFreeMemory(7499);
            app->addSourceFile(source);
        },
        ::testing::ExitedWithCode(1), "Out of memory");
}

TEST_F(FileCommandsTest, ChangeDirMovesTheProcess) {
    fs::path before = fs::current_path();
    commandWithDialog(cmChangeDirectory, dir.string());
    // The dialog's OK button changes the directory; Enter in the input line presses it.
    EXPECT_EQ(fs::current_path(), dir);
    // Restores the working directory so the tests after this one run from where they began.
    fs::current_path(before);
}

} // namespace
