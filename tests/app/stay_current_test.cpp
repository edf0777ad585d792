// Keeping a window's database current: Update (F9), the summary of newer sources when a database opens,
// and the editor key (Alt-E) with what it notices afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/editor_command.h"
#include "app_fixture.h"
#include "xref/database_file.h"
#include "xref/scan_driver.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder, named with the process id; it is emptied and created in the
// constructor and removed in the destructor.
class StayCurrentTest : public AppTest {
protected:
    StayCurrentTest() {
        dir = fs::path(testing::TempDir()) / ("brevant_current_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~StayCurrentTest() override { fs::remove_all(dir); }

    // A source last written `hoursAgo` hours ago.
    std::string write(const std::string& name, const std::string& text, int hoursAgo = 2) {
        std::string path = (dir / name).string();
        std::ofstream(path) << text;
        // Backdating by hoursAgo lets a later write with a smaller number, such as 1 against the
        // default 2, count as newer; a negative number puts the time in the future.
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(hoursAgo));
        return path;
    }
    // The serialised bytes let two databases be compared whole, record for record.
    static std::string bytesOf(const XrefDatabase& database) {
        std::ostringstream out;
        writeDatabase(database, out);
        return out.str();
    }
    fs::path dir;
};

// After the set-up, a.c is unchanged, b.c has been rewritten an hour later and c.c is deleted. So
// F9 reports 1 rescanned (b.c), 0 added, 1 dropped (c.c) and 1 kept (a.c), and the result must
// equal a fresh scan of a.c and b.c.
TEST_F(StayCurrentTest, UpdateRescansWhatChangedAndDropsWhatIsGone) {
    std::string a = write("a.c", "int shared;\nint only_a;\n");
    std::string b = write("b.c", "shared = 1;\n");
    std::string c = write("c.c", "int only_c = shared;\n");
    app->newWindow();
    app->addSourceFiles({a, b, c});
    write("b.c", "int only_b = shared;\n", 1);
    fs::remove(c);

    driver.postKey(kbF9);
    run();
    EXPECT_EQ(errors, std::vector<std::string>{"\x03Updated\n\x03"
                                               "1 rescanned, 0 added\n\x03"
                                               "1 dropped, 1 kept"});
    XrefDatabase expected;
    scanSourceFiles(expected, {a, b}, 1);
    EXPECT_EQ(bytesOf(currentWindow()->database), bytesOf(expected));
    // The identifier pane on screen has to show the identifier that the rescan of b.c added.
    EXPECT_TRUE(holdsInOrder(row(3), {"only_b"})) << row(3);

    errors.clear();
    // A second update finds nothing changed, so both remaining files count as kept.
    command(cmUpdate);
    EXPECT_EQ(errors, std::vector<std::string>{"\x03Up to date\n\x03"
                                               "0 rescanned, 0 added\n\x03"
                                               "0 dropped, 2 kept"});
}

// Esc during the rescans leaves the database as it was: half an update would mix old and new records.
TEST_F(StayCurrentTest, EscDuringAnUpdateChangesNothing) {
    std::vector<std::string> sources;
    for (int i = 0; i < 4; ++i)
        sources.push_back(write("s" + std::to_string(i) + ".c", "int x" + std::to_string(i) + ";\n"));
    app->newWindow();
    app->addSourceFiles(sources);
    std::string before = bytesOf(currentWindow()->database);
    for (int i = 0; i < 4; ++i)
        write("s" + std::to_string(i) + ".c", "int y" + std::to_string(i) + ";\n", 1);
    clock.step = std::chrono::seconds(1);
    // The Esc is posted before updateDatabase starts, so it is already waiting during the rescans
    // of the four newer sources; the unchanged bytes show that none of the rescans was applied.
    driver.postKey(kbEsc);
    app->updateDatabase();
    EXPECT_EQ(errors, std::vector<std::string>{"Update cancelled: the database was left as it was."});
    EXPECT_EQ(bytesOf(currentWindow()->database), before);
}

TEST_F(StayCurrentTest, UpdateWithoutAWindowDoesNothing) {
    command(cmUpdate);
    EXPECT_TRUE(windows().empty());
    EXPECT_TRUE(errors.empty());
}

// Before: a database with forty newer sources asked for Enter forty times.
TEST_F(StayCurrentTest, OpeningWarnsOfThreeNewerSourcesOneByOneAndOfTheRestInOneBox) {
    // The five sources are saved in one database and then rewritten with a time an hour ahead, so
    // all five are newer than their records. Opening gives four messages: a warning each for file
    // entries 0 to 2, then one box for the other 5 − 3 = 2.
    app->newWindow();
    std::vector<std::string> sources;
    for (int i = 0; i < 5; ++i)
        app->addSourceFile(sources.emplace_back(write("s" + std::to_string(i) + ".c", "int x;\n")));
    std::string database = (dir / "five.brv").string();
    currentWindow()->fileName = database;
    ASSERT_TRUE(currentWindow()->saveDatabase());
    for (const std::string& source : sources)
        write(fs::path(source).filename(), "int y;\n", -1);

    app->openDatabaseFile(database);
    ASSERT_EQ(errors.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(errors[static_cast<std::size_t>(i)],
                  newerFileWarning(*currentWindow()->database.files.entry(i)));
    EXPECT_EQ(errors[3], "\x03"
                         "2 more source files are newer.\n\x03\"Update\" (F9) rescans them.");
}

// A VISUAL or EDITOR of blanks counts as unset, so those rows get "vi". The editor value is split
// on whitespace, the line goes in as one past the given number (41 gives "+42"), and a path
// starting with "-" or "+" gets "./" in front so it cannot pass for an option. A path with a space
// stays one word.
TEST(EditorWords, TheEditorAtTheLineWithThePathThatCannotPassForAnOption) {
    struct Case {
        const char* visual;
        const char* editor;
        std::string path;
        std::uint32_t line;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {nullptr, nullptr, "a.c", 0, {"vi", "+1", "a.c"}},
        {"", " \t", "a.c", 41, {"vi", "+42", "a.c"}},
        {nullptr, "code -w", "src/a b.c", 9, {"code", "-w", "+10", "src/a b.c"}},
        {"gvim  -f", "nano", "a.c", 0, {"gvim", "-f", "+1", "a.c"}},
        {nullptr, "vi", "-rf.c", 0, {"vi", "+1", "./-rf.c"}},
        {nullptr, "vi", "+5.c", 0, {"vi", "+1", "./+5.c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editorWords(c.visual, c.editor, c.path, c.line), c.words) << c.path;
}

// The editor gets the terminal with the place to open; the screen comes back and tells what it learnt.
class EditorKeyTest : public StayCurrentTest {
protected:
    // VISUAL and EDITOR are saved for the destructor to restore; VISUAL is unset so the test
    // script in EDITOR is the one run.
    EditorKeyTest() {
        for (const char* name : {"VISUAL", "EDITOR"})
            if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
        ::unsetenv("VISUAL");
        // Records its arguments, runs what EDITOR_ACTION says, exits with EDITOR_EXIT.
        script =
            write("editor.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\neval \"$EDITOR_ACTION\"\n"
                               "exit \"${EDITOR_EXIT:-0}\"\n");
        // owner_all sets the owner's execute bit, so the script can be started as a program.
        fs::permissions(script, fs::perms::owner_all);
        ::setenv("EDITOR", script.c_str(), 1);
        source = write("a.c", "int first;\nint second;\n");
        app->newWindow();
        app->addSourceFile(source);
        driver.postKey(kbDown); // second
        driver.postKey(kbTab);
        run();
    }
    ~EditorKeyTest() override {
        ::unsetenv("EDITOR");
        ::unsetenv("EDITOR_ACTION");
        ::unsetenv("EDITOR_EXIT");
        for (const auto& [name, value] : saved)
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    // The script writes each argument on a line of its own, so the whole file is one string like
    // "+2\n<path>\n".
    std::string arguments() const {
        std::ifstream in(script + ".args");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::vector<std::pair<std::string, std::string>> saved;
    std::string script;
    std::string source;
};

// One suspend and one resume show that the terminal went to the editor once and came back.
TEST_F(EditorKeyTest, AltEHandsTheTerminalToTheEditorAtThePlace) {
    driver.postKey(kbAltE);
    run();
    EXPECT_EQ(arguments(), "+2\n" + source + "\n");
    EXPECT_EQ(driver.suspendCount, 1);
    EXPECT_EQ(driver.resumeCount, 1);
    EXPECT_TRUE(errors.empty());
}

// A nonzero exit code and a program that cannot start each give their own message, the second with
// the system's error text. resumeCount 2 shows the screen came back after both.
TEST_F(EditorKeyTest, AFailingEditorGivesAMessage) {
    ::setenv("EDITOR_EXIT", "3", 1);
    driver.postKey(kbAltE);
    run();
    ::setenv("EDITOR", (dir / "no-such-editor").c_str(), 1);
    driver.postKey(kbAltE);
    run();
    EXPECT_EQ(errors,
              (std::vector<std::string>{"The editor " + script + " ended with exit code 3",
                                        "Unable to start the editor " + (dir / "no-such-editor").string() +
                                            ": No such file or directory"}));
    EXPECT_EQ(driver.resumeCount, 2);
}

TEST_F(EditorKeyTest, ASourceTheEditorChangedIsWarnedOfOnce) {
    ::setenv("EDITOR_ACTION", "echo 'int third;' >> \"$2\"", 1);
    driver.postKey(kbAltE);
    run();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], newerFileWarning(*currentWindow()->database.files.entry(0)));
    // Still newer, but known to be: no second warning.
    ::unsetenv("EDITOR_ACTION");
    // The second run changes nothing, and the source is already known to be newer, so no second
    // warning is added.
    driver.postKey(kbAltE);
    run();
    EXPECT_EQ(errors.size(), 1u);
}

} // namespace
