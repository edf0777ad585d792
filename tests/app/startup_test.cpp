// The command line's work before the event loop: windows, sources, databases, "-md" and About.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

#include "app_fixture.h"
#include "xref/database_file.h"
#include "xref/scan_driver.h"

namespace {

namespace fs = std::filesystem;

// Placeholders in the cases below, replaced by real paths: A and B are sources, DB a database holding C.
struct StartupCase {
    // Both the test name and PrintTo use this, so it must be a valid test-name part.
    const char* name;
    // May hold the placeholders, which resolve swaps for paths inside the suite's folder before
    // startUp sees them.
    std::vector<std::string> arguments;
    // Per window, in creation order: its source files' base names, joined by blanks.
    std::vector<std::string> windowFiles;
    // Compared after unresolve has taken the folder prefix out of each shown error, in the order
    // they were shown.
    std::vector<std::string> errors;
    bool diagnostic;
    bool about;
};

// Test names carry the case's name; the default printer would dump the bytes of the structure.
void PrintTo(const StartupCase& startupCase, std::ostream* out) { *out << startupCase.name; }

class StartupTest : public AppTest, public ::testing::WithParamInterface<StartupCase> {
protected:
    // The files are made once for the whole suite. Each source declares an int named after its
    // stem, so "tree/sub/y.h" holds "int y;". list.txt names b.c, a blank line, then a.c; the
    // FilesFrom case expects "b.c a.c" and no error, so the list's order is kept and the blank
    // line is passed over.
    static void SetUpTestSuite() {
        // Each test runs in a process of its own, side by side with the others: a folder per process.
        dir = fs::path(testing::TempDir()) / ("brevant_startup." + std::to_string(getpid()));
        fs::create_directories(dir / "tree" / "sub");
        for (const char* name : {"a.c", "b.c", "c.c", "tree/x.c", "tree/sub/y.h"})
            std::ofstream(dir / name) << "int " << fs::path(name).stem().string() << ";\n";
        std::ofstream(dir / "list.txt") << (dir / "b.c").string() << "\n\n" << (dir / "a.c").string() << "\n";
        fs::create_directories(dir / "empty");

        // c.brv is a database holding c.c alone, made by scanning and saving here; the asserts
        // expect each call to return false when it succeeds.
        XrefDatabase database;
        ASSERT_FALSE(scanSourceFile(database, (dir / "c.c").string()));
        ASSERT_FALSE(saveDatabaseFile(database, (dir / "c.brv").string()));
    }

    // Removing the folder removes every file that SetUpTestSuite made.
    static void TearDownTestSuite() { fs::remove_all(dir); }

    // Only the listed placeholders are mapped, so "-x", "-md" or "none.brv" pass through as
    // written; "DB" becomes the folder path followed by "/c.brv".
    static std::string resolve(const std::string& argument) {
        static const std::map<std::string, std::string> names = {
            {"A", "a.c"},       {"B", "b.c"},         {"DB", "c.brv"}, {"TREE", "tree"},
            {"EMPTY", "empty"}, {"LIST", "list.txt"}, {"WILD", "*.c"}, {"NOMATCH", "nomatch*.c"}};
        auto found = names.find(argument);
        return found == names.end() ? argument : (dir / found->second).string();
    }
    // Takes out every occurrence of the folder path plus "/", so "Unable to open input file
    // <folder>/nomatch*.c\n" compares with the case's "Unable to open input file nomatch*.c\n".
    static std::string unresolve(std::string text) {
        std::string prefix = dir.string() + "/";
        for (std::size_t at; (at = text.find(prefix)) != std::string::npos;)
            text.erase(at, prefix.size());
        return text;
    }

    // Shared by the suite's set-up, tear-down and the two static helpers, hence static and defined
    // out of class.
    static fs::path dir;
};
fs::path StartupTest::dir;

// A window whose database has no files gives "", which is what the MissingDatabase case expects
// for the window it still opens.
std::string filesOf(BrowserWindow* window) {
    std::string names;
    const SourceFileList& files = window->database.files;
    for (std::uint32_t i = 0; i < files.count(); ++i) {
        if (!names.empty()) names += ' ';
        names += files.entry(i)->baseName;
    }
    return names;
}

TEST_P(StartupTest, CommandLine) {
    const StartupCase& c = GetParam();
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments)
        arguments.push_back(resolve(argument));
    bool aboutShown = false;
    // Once any flush has shown the About text, the flag stays true, because later flushes may no
    // longer show it.
    driver.onFlush = [&] {
        aboutShown = aboutShown || driver.screenText().find("Version 1.0") != std::string::npos;
    };

    app->startUp(arguments);
    driver.onFlush = nullptr;

    std::vector<BrowserWindow*> found = windows();
    // Sorting by window number puts the windows in creation order, the order windowFiles lists
    // them.
    std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->number < b->number; });
    std::vector<std::string> files;
    for (BrowserWindow* window : found)
        files.push_back(filesOf(window));
    EXPECT_EQ(files, c.windowFiles);
    std::vector<std::string> shownErrors;
    for (const std::string& error : errors)
        shownErrors.push_back(unresolve(error));
    EXPECT_EQ(shownErrors, c.errors);
    // Only a first "-md" switches diagnostic mode on; TwoMdTheSecondIsASource shows a second one
    // is taken as a source name.
    EXPECT_EQ(app->diagnosticMode(), c.diagnostic);
    EXPECT_EQ(aboutShown, c.about);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Arguments, StartupTest, ::testing::Values(
    StartupCase{"None", {}, {}, {}, false, true},
    StartupCase{"LoneMd", {"-md"}, {}, {}, true, false},
    StartupCase{"TwoMdTheSecondIsASource", {"-md", "-md"}, {"-md"}, {"Unable to open input file -md\n"}, true, false},
    StartupCase{"UpperCaseOptionsAreSources", {"-MD", "-X"}, {"-MD -X"},
                {"Unable to open input file -MD\n", "Unable to open input file -X\n"}, false, false},
    StartupCase{"XJoinedToItsNameIsASource", {"-xc.brv"}, {"-xc.brv"}, {"Unable to open input file -xc.brv\n"}, false, false},
    StartupCase{"TwoSourcesOneWindow", {"A", "B"}, {"a.c b.c"}, {}, false, false},
    StartupCase{"SourceDatabaseSource", {"A", "-x", "DB", "B"}, {"a.c", "c.c b.c"}, {}, false, false},
    StartupCase{"DatabaseThenSource", {"-x", "DB", "A"}, {"c.c", "a.c"}, {}, false, false},
    StartupCase{"TrailingX", {"A", "-x"}, {"a.c"}, {"Missing database file name after -x"}, false, false},
    StartupCase{"LoneX", {"-x"}, {}, {"Missing database file name after -x"}, false, false},
    StartupCase{"MdThenX", {"-md", "-x", "DB"}, {"c.c"}, {}, true, false},
    StartupCase{"MissingDatabase", {"-x", "none.brv"}, {""}, {"Unable to Open the file."}, false, false},
    StartupCase{"Wildcard", {"WILD"}, {"a.c b.c c.c"}, {}, false, false},
    StartupCase{"WildcardWithoutMatch", {"NOMATCH"}, {"nomatch*.c"}, {"Unable to open input file nomatch*.c\n"}, false, false},
    StartupCase{"Directory", {"TREE"}, {"y.h x.c"}, {}, false, false},
    StartupCase{"DirectoryWithoutSources", {"EMPTY"}, {"empty"}, {"Unable to open input file empty\n"}, false, false},
    StartupCase{"FilesFrom", {"--files-from", "LIST"}, {"b.c a.c"}, {}, false, false},
    StartupCase{"FilesFromUnreadable", {"--files-from", "nolist"}, {}, {"Unable to read the file list nolist"}, false, false},
    StartupCase{"TrailingFilesFrom", {"--files-from"}, {}, {"Missing file list name after --files-from"}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

} // namespace
