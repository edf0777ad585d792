// The batch commands, run as a user runs them: the brevant program with arguments, output and exit code.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <string>

namespace fs = std::filesystem;

namespace {

// exitCode is the shell's exit status, or -1 when it did not exit normally; output holds standard
// output and standard error in the order they reached the one pipe.
struct Outcome {
    int exitCode;
    std::string output;
};

// Runs brevant through the shell with `arguments` (already quoted), standard error joined to the output;
// `before` and `after` wrap the command line.
Outcome brevant(const std::string& arguments, const std::string& before = "", const std::string& after = "") {
    // Standard error joined first, so that a redirection of standard output among the arguments leaves it.
    std::string command = before + std::string(BREVANT_BINARY) + " 2>&1 " + arguments + after;
    // popen hands the whole string to the shell, so quoting, redirections and pipes in arguments,
    // before and after take effect; the quoted wildcards, >/dev/full, the cat pipe and the script
    // wrapper below rely on it.
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    // Reads until fread returns 0, at end of file or on a read error, appending only the n bytes
    // each call delivered.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // pclose waits for the shell and returns its wait status, which the macros decode; a run ended
    // by a signal reports -1.
    int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// As brevant(), as a user whom permissions bind: root reads and writes anything.
Outcome brevantAsUser(const std::string& arguments) {
    // Only when the effective user id is 0 is the command prefixed with setpriv, which changes to
    // another user and group id and clears supplementary groups, so folder permissions apply to
    // the run; otherwise it runs unchanged.
    return brevant(arguments, ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "");
}

struct Case {
    std::string arguments;
    std::string output;
};

// Each case must exit with code 2 and print exactly its output; SCOPED_TRACE names the arguments
// of a case that fails.
void expectFailures(std::span<const Case> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        Outcome run = brevant(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.output, c.output);
    }
}

class BatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test, named after it, removed and made again, so files left by an earlier
        // run of that test do not carry over.
        dir =
            fs::temp_directory_path() /
            ("brevant-batch-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "src" / "sub");
        write("src/main.c", "int count;\nint main(void) {\n    return count + count;\n}\n");
        write("src/sub/util.h", "/* count */ extern int count;\n");
        write("src/notes.txt", "count\n");
    }
    void TearDown() override { fs::remove_all(dir); }
    // The ofstream is closed at the end of the statement, so the text is on disk before the next
    // brevant run; parent folders must already exist.
    void write(const std::string& relative, const std::string& text) {
        std::ofstream(dir / relative) << text;
    }
    // Binary reading keeps database bytes exact for comparison; a missing file gives an empty
    // string.
    std::string read(const std::string& relative) const {
        std::ifstream in(dir / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every path handed to brevant goes through this, so expected outputs spell the same absolute
    // paths.
    std::string path(const std::string& relative) const { return (dir / relative).string(); }

    fs::path dir;
};

const char* countListing(const std::string& mainPath, const std::string& utilPath) {
    static std::string text;
    text = "File " + mainPath + ":\n1      count\nFile " + mainPath + ":\n3      count\nFile " + mainPath +
           ":\n3      count\nFile " + utilPath + ":\n1      count\n";
    return text.c_str();
}

} // namespace

// Saving prints nothing and exits 0; --refs exits 0 with the listing, while a name differing only
// in case exits 1, so the lookup is exact.
TEST_F(BatchTest, SaveThenListReferencesOfOneIdentifier) {
    Outcome save =
        brevant("--save " + path("db.brv") + " " + path("src/main.c") + " " + path("src/sub/util.h"));
    ASSERT_EQ(save.exitCode, 0) << save.output;
    EXPECT_EQ(save.output, "");
    Outcome refs = brevant("-x " + path("db.brv") + " --refs count");
    EXPECT_EQ(refs.exitCode, 0);
    EXPECT_EQ(refs.output, countListing(path("src/main.c"), path("src/sub/util.h")));
    EXPECT_EQ(brevant("-x " + path("db.brv") + " --refs Count").exitCode, 1);
}

TEST_F(BatchTest, DefsListsOnlyTheDefinitions) {
    write("src/lib.c",
          "#define LIMIT 10\nint count;\nstatic int twice(int n)\n{\n    return n * LIMIT + count;\n}\n");
    ASSERT_EQ(
        brevant("--save " + path("db.brv") + " " + path("src/lib.c") + " " + path("src/main.c")).exitCode, 0);
    struct Case {
        const char* name;
        int exitCode;
        std::string output;
    };
    // Definitions of count come from both files in the order given to --save; a name with no
    // definition exits 1 with no output, like an absent one.
    const Case cases[] = {
        {"count", 0,
         "File " + path("src/lib.c") + ":\n2      count\nFile " + path("src/main.c") + ":\n1      count\n"},
        {"twice", 0, "File " + path("src/lib.c") + ":\n3      twice\n"},
        {"LIMIT", 0, "File " + path("src/lib.c") + ":\n1      LIMIT\n"},
        {"n", 1, ""},     // a parameter: used, never defined
        {"Count", 1, ""}, // absent
    };
    for (const auto& c : cases) {
        Outcome defs = brevant("-x " + path("db.brv") + " --defs " + c.name);
        EXPECT_EQ(defs.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(defs.output, c.output) << c.name;
    }
}

TEST_F(BatchTest, DefsSaysSoWhenTheDatabaseKnowsNoDefinitions) {
    ASSERT_EQ(brevant("--save " + path("db.brv") + " " + path("src/main.c")).exitCode, 0);
    // The same database as an older version wrote it: the records without the definition section.
    std::ifstream in(path("db.brv"), std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    // rfind finds the last occurrence of the four marker bytes; all bytes from there on are
    // dropped, and the test stops if the marker is absent.
    std::size_t section = bytes.rfind("\xDE\xF5\x55\xAA");
    ASSERT_NE(section, std::string::npos);
    std::ofstream(path("old.brv"), std::ios::binary) << bytes.substr(0, section);
    // --defs on the cut file exits 1 with a message naming the file, while --refs on it exits 0
    // and prints what the full database prints.
    Outcome defs = brevant("-x " + path("old.brv") + " --defs count");
    EXPECT_EQ(defs.exitCode, 1);
    EXPECT_EQ(defs.output,
              "brevant: " + path("old.brv") +
                  ": No definitions are known in this database: an older version saved it; build "
                  "it again from its sources to record them\n");
    Outcome refs = brevant("-x " + path("old.brv") + " --refs count");
    EXPECT_EQ(refs.exitCode, 0);
    EXPECT_EQ(refs.output, brevant("-x " + path("db.brv") + " --refs count").output);
}

TEST_F(BatchTest, DirectoryWildcardAndListNameTheSameSources) {
    std::string expected = countListing(path("src/main.c"), path("src/sub/util.h"));
    // A blank line sits between the two names; the expected listing shows it is skipped.
    write("list", path("src/main.c") + "\n\n" + path("src/sub/util.h") + "\n");
    // Four ways to name the sources: the src folder, searched into sub, where notes.txt adds no
    // reference; a wildcard in single quotes, so brevant and not the shell expands it, plus
    // util.h; a list file; and that list read from standard input through -.
    for (const std::string& sources : {path("src"), "'" + path("src") + "/*.c' " + path("src/sub/util.h"),
                                       "--files-from " + path("list"), "--files-from - < " + path("list")}) {
        SCOPED_TRACE(sources);
        ASSERT_EQ(brevant("--save " + path("db.brv") + " " + sources).exitCode, 0);
        EXPECT_EQ(brevant("-x " + path("db.brv") + " --refs count").output, expected);
    }
}

TEST_F(BatchTest, UnopenableSourceIsReportedAndTheRestIsSaved) {
    // The missing source is reported and the exit code is 2, yet the database is written from
    // main.c, as the --refs run after it shows.
    Outcome save = brevant("--save " + path("db.brv") + " " + path("missing.c") + " " + path("src/main.c"));
    EXPECT_EQ(save.exitCode, 2);
    EXPECT_EQ(save.output,
              "brevant: " + path("missing.c") + ": Unable to open input file: No such file or directory\n");
    Outcome refs = brevant("-x " + path("db.brv") + " --refs main");
    EXPECT_EQ(refs.exitCode, 0);
    EXPECT_EQ(refs.output, "File " + path("src/main.c") + ":\n2      main\n");
}

// Before, messages named neither the file nor the cause ("Unable to Save the file", "Fail Token Collection
// Header!" for a directory), and a failed write of the listing said nothing.
TEST_F(BatchTest, FailuresGiveExitCodeTwoWithTheFileAndTheCause) {
    ASSERT_EQ(brevant("--save " + path("db.brv") + " " + path("src/main.c")).exitCode, 0);
    // The cases show where each failure arises: a database that cannot be opened (missing, a
    // folder), a file that opens but fails the header check (main.c), a save into a folder that
    // does not exist, a list that cannot be read or is not named, and standard output full
    // (/dev/full) or closed (>&-); each message ends with the system's error text where there is
    // one.
    const Case cases[] = {
        {"-x " + path("none.brv") + " --refs count",
         "brevant: " + path("none.brv") + ": Unable to Open the file.: No such file or directory\n"},
        {"-x " + path("src/main.c") + " --refs count",
         "brevant: " + path("src/main.c") + ": Fail Token Collection Header!\n"},
        {"-x " + path("src") + " --refs count",
         "brevant: " + path("src") + ": Unable to Open the file.: Is a directory\n"},
        {"--save " + path("no/such/dir.brv") + " " + path("src/main.c"),
         "brevant: " + path("no/such/dir.brv") + ": Unable to Save the file: No such file or directory\n"},
        {"--save " + path("db2.brv") + " --files-from " + path("none.txt"),
         "brevant: " + path("none.txt") + ": Unable to read the file list: No such file or directory\n"},
        {"--save " + path("db2.brv") + " --files-from",
         "brevant: Missing file list name after --files-from\n"},
        {"-x " + path("db.brv") + " --refs count >/dev/full",
         "brevant: Unable to write to standard output: No space left on device\n"},
        {"-x " + path("db.brv") + " --refs count >&-",
         "brevant: Unable to write to standard output: Bad file descriptor\n"},
        {"--version >/dev/full", "brevant: Unable to write to standard output: No space left on device\n"},
        {"-x " + path("src/main.c") + " --names main",
         "brevant: " + path("src/main.c") + ": Fail Token Collection Header!\n"},
        {"-x " + path("none.brv") + " --names main",
         "brevant: " + path("none.brv") + ": Unable to Open the file.: No such file or directory\n"},
        {"-x " + path("db.brv") + " --names main >/dev/full",
         "brevant: Unable to write to standard output: No space left on device\n"},
    };
    expectFailures(cases);
}

// Before, a typo in the only source, a wildcard that matched nothing or a directory given as a list
// replaced a good database with an empty one.
TEST_F(BatchTest, NothingIsWrittenWhenNoSourceCouldBeScanned) {
    ASSERT_EQ(brevant("--save " + path("keep.brv") + " " + path("src/main.c")).exitCode, 0);
    // kept holds the good database's bytes; no case below may change them.
    const std::string kept = read("keep.brv");
    // Two empty lines: a list that exists but names no file.
    write("blank.txt", "\n\n");
    // A FIFO with no writer; a plain blocking open for reading would wait forever on it.
    ASSERT_EQ(::mkfifo(path("fifo.c").c_str(), 0600), 0);
    const std::string notWritten =
        "brevant: " + path("keep.brv") + ": Not written: no source could be scanned\n";
    const std::string save = "--save " + path("keep.brv") + " ";
    const Case cases[] = {
        {save + path("src/mian.c"), "brevant: " + path("src/mian.c") +
                                        ": Unable to open input file: No such file or directory\n" +
                                        notWritten},
        {save + "'" + path("src") + "/*.q'",
         "brevant: " + path("src") + "/*.q: Unable to open input file: No such file or directory\n" +
             notWritten},
        // A FIFO named as a source is refused at once instead of waiting for a writer.
        {save + path("fifo.c"),
         "brevant: " + path("fifo.c") + ": Unable to open input file: Not a regular file\n" + notWritten},
        {save + "--files-from " + path("src"),
         "brevant: " + path("src") + ": Unable to read the file list: Is a directory\n"},
        {save + "--files-from " + path("blank.txt"),
         "brevant: " + path("blank.txt") + ": The file list names no file\n"},
        {save + "--files-from - < /dev/null", "brevant: -: The file list names no file\n"},
    };
    expectFailures(cases);
    EXPECT_EQ(read("keep.brv"), kept);
}

// Before, Save As onto a source file replaced it with a database.
TEST_F(BatchTest, SaveReplacesOnlyADatabase) {
    const std::string source = read("src/main.c");
    // Saving onto an existing file that is not a database, a source or a folder, exits 2 and
    // leaves it as it was.
    const Case cases[] = {
        {"--save " + path("src/main.c") + " " + path("src/sub/util.h"),
         "brevant: " + path("src/main.c") + ": Not replaced: the file is not a database\n"},
        {"--save " + path("src/sub") + " " + path("src/main.c"),
         "brevant: " + path("src/sub") + ": Not replaced: the file is not a database\n"},
    };
    expectFailures(cases);
    EXPECT_EQ(read("src/main.c"), source);
    // Saving over a database replaces it: after the second save only util.h is in it, so main is
    // no longer found and --refs exits 1.
    ASSERT_EQ(brevant("--save " + path("db.brv") + " " + path("src/main.c")).exitCode, 0);
    EXPECT_EQ(brevant("--save " + path("db.brv") + " " + path("src/sub/util.h")).exitCode, 0);
    EXPECT_EQ(brevant("-x " + path("db.brv") + " --refs main").exitCode, 1);
}

// Before, a FIFO named as a database blocked in open, and a database piped in failed its header check.
TEST_F(BatchTest, ADatabaseIsReadFromAPipeButNotFromADevice) {
    ASSERT_EQ(brevant("--save " + path("db.brv") + " " + path("src/main.c")).exitCode, 0);
    // cat pipes the database to /dev/stdin, which brevant reads in full; /dev/zero, a device, is
    // refused at open, and a FIFO nobody writes gives the header failure, so that run ends instead
    // of blocking.
    Outcome piped = brevant("-x /dev/stdin --refs main", "cat " + path("db.brv") + " | ");
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_EQ(piped.output, "File " + path("src/main.c") + ":\n2      main\n");
    ASSERT_EQ(::mkfifo(path("fifo.brv").c_str(), 0600), 0);
    const Case cases[] = {
        {"-x /dev/zero --refs main", "brevant: /dev/zero: Unable to Open the file.: Not a regular file\n"},
        {"-x " + path("fifo.brv") + " --refs main",
         "brevant: " + path("fifo.brv") + ": Fail Token Collection Header!\n"},
    };
    expectFailures(cases);
}

// Before, saving through a link replaced the link with a file, and a database of mode 0444 was replaced.
TEST_F(BatchTest, SaveWritesALinksTargetAndRefusesAReadOnlyDatabase) {
    fs::create_directories(dir / "real");
    ASSERT_EQ(brevant("--save " + path("real/db.brv") + " " + path("src/main.c")).exitCode, 0);
    // The link target is relative, resolved from the folder that holds link.brv.
    fs::create_symlink("real/db.brv", dir / "link.brv");
    // The save leaves the link in place and writes its target, which then holds only util.h's
    // reference.
    ASSERT_EQ(brevant("--save " + path("link.brv") + " " + path("src/sub/util.h")).exitCode, 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link.brv"));
    EXPECT_EQ(brevant("-x " + path("real/db.brv") + " --refs count").output,
              "File " + path("src/sub/util.h") + ":\n1      count\n");

    // The target becomes read-only for everyone; the save through the link must fail with exit 2,
    // its bytes must stay, and the first entry listed in real must still be db.brv.
    fs::permissions(dir / "real/db.brv",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string kept = read("real/db.brv");
    const Case cases[] = {
        {"--save " + path("link.brv") + " " + path("src/main.c"),
         "brevant: " + path("link.brv") + ": Unable to Save the file: Permission denied\n"},
    };
    expectFailures(cases);
    EXPECT_EQ(read("real/db.brv"), kept);
    EXPECT_EQ(fs::directory_iterator(dir / "real")->path().filename(), "db.brv");
}

// Before, a directory that could not be read was skipped without a word and the exit code was 0.
TEST_F(BatchTest, UnreadableSubdirectoryIsReportedAndTheRestScanned) {
    fs::create_directories(dir / "src/sub/secret");
    write("src/sub/secret/hidden.c", "int hidden;\n");
    // The test folder is opened to everyone so the run under another user, when the tests run as
    // root, can reach src, while secret gets no permissions at all.
    fs::permissions(dir, fs::perms::all);
    fs::permissions(dir / "src/sub/secret", fs::perms::none);
    Outcome save = brevantAsUser("--save " + path("db.brv") + " " + path("src"));
    // Permissions come back right after the run, before any check, so TearDown can remove the
    // folder.
    fs::permissions(dir / "src/sub/secret", fs::perms::owner_all);
    // The unreadable folder is reported with exit 2, and the database still holds every reference
    // found elsewhere in src.
    EXPECT_EQ(save.exitCode, 2);
    EXPECT_EQ(save.output,
              "brevant: " + path("src/sub/secret") + ": Unable to read directory: Permission denied\n");
    EXPECT_EQ(brevant("-x " + path("db.brv") + " --refs count").output,
              countListing(path("src/main.c"), path("src/sub/util.h")));
}

// Before, names were written raw: escape sequences in a file name reached the terminal.
TEST_F(BatchTest, ControlBytesAreEscapedInMessagesAndOnATerminalOnly) {
    // A file name holding control bytes; the single quotes around it keep the shell from
    // interpreting it.
    const std::string hostile = "\x1b]0;pwned\a\x1b[2Jx.c";
    Outcome missing = brevant("--save " + path("db.brv") + " '" + path(hostile) + "'");
    EXPECT_EQ(missing.output, "brevant: " + path("\\e]0;pwned\\x07\\e[2Jx.c") +
                                  ": Unable to open input file: No such file or directory\n" + "brevant: " +
                                  path("db.brv") + ": Not written: no source could be scanned\n");
    write(hostile, "int main;\n");
    ASSERT_EQ(brevant("--save " + path("db.brv") + " '" + path(hostile) + "'").exitCode, 0);
    // Through the pipe the listing carries the name's raw bytes.
    EXPECT_EQ(brevant("-x " + path("db.brv") + " --refs main").output,
              "File " + path(hostile) + ":\n1      main\n");
    // script -qec runs the command on a pseudo-terminal, so standard output is a terminal: the
    // name comes out escaped and the terminal turns each newline into \r\n.
    Outcome onTerminal = brevant("-x " + path("db.brv") + " --refs main", "script -qec '", "' /dev/null");
    EXPECT_EQ(onTerminal.output, "File " + path("\\e]0;pwned\\x07\\e[2Jx.c") + ":\r\n1      main\r\n");
}

TEST_F(BatchTest, NamesListsWhatThePatternMatchesInListOrder) {
    write("src/pids.c", "int task_vpid, VPID_MAX, pid_vnr, vpid;\nvoid Spin_Lock(void);\n");
    ASSERT_EQ(brevant("--save " + path("db.brv") + " " + path("src/pids.c")).exitCode, 0);
    struct Case {
        const char* pattern;
        int exitCode;
        const char* output;
    };
    // A pattern without wildcards matches anywhere in a name, ignoring case (vpid finds VPID_MAX
    // and task_vpid); with wildcards it must match the whole name, so *vpid drops VPID_MAX, ?pid*
    // needs one byte before pid and skips pid_vnr, and *x* finds only the X of VPID_MAX. No match
    // exits 1 with no output.
    const Case cases[] = {
        {"vpid", 0, "VPID_MAX\ntask_vpid\nvpid\n"},
        {"'*vpid'", 0, "task_vpid\nvpid\n"},
        {"'?pid*'", 0, "VPID_MAX\nvpid\n"},
        {"spin_lock", 0, "Spin_Lock\n"},
        {"vpd", 1, ""},
        {"'*x*'", 0, "VPID_MAX\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        Outcome names = brevant("-x " + path("db.brv") + " --names " + c.pattern);
        EXPECT_EQ(names.exitCode, c.exitCode);
        EXPECT_EQ(names.output, c.output);
    }
}

// The version line is Brevant followed by the build's BREVANT_VERSION; --help must name the three
// listing commands, and --save alone is a usage error, exit 2.
TEST(Batch, VersionAndHelp) {
    Outcome version = brevant("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "Brevant " BREVANT_VERSION "\n");
    Outcome help = brevant("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--save DATABASE SOURCE..."), std::string::npos);
    EXPECT_NE(help.output.find("--names PATTERN"), std::string::npos);
    EXPECT_NE(help.output.find("--defs NAME"), std::string::npos);
    EXPECT_EQ(brevant("--save").exitCode, 2);
}

namespace {

// Sources with stamps well in the past, so that no stamp falls in the second the database is written.
class UpdateCommand : public BatchTest {
protected:
    void SetUp() override {
        BatchTest::SetUp();
        // more.c makes a third C source using count, so src holds three scanned files before all
        // of them are aged.
        write("src/sub/more.c", "int more(void) { return count; }\n");
        ageAll();
    }
    // Walks src recursively, folders included, setting each stamp to thirty days before now.
    void ageAll() {
        for (const auto& entry : fs::recursive_directory_iterator(dir / "src"))
            fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(24 * 30));
    }
};

} // namespace

TEST_F(UpdateCommand, WritesWhatSaveWritesAfterEachKindOfChange) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string sources; // relative to the test directory
        const char* output;
    };
    // Counts are over the three C sources in src; naming src/main.c again after src adds it as a
    // fourth entry, and reordering the list rebuilds the database instead of updating it.
    const Case cases[] = {
        {"nothing changed", [] {}, "src", "Up to date: 0 rescanned, 0 added, 0 dropped, 3 kept\n"},
        {"a file edited",
         [&] {
             write("src/main.c", "int count;\n");
             // The write gives main.c a current stamp; ageing again moves it back to thirty days
             // ago, as the fixture needs.
             ageAll();
         },
         "src", "Updated: 1 rescanned, 0 added, 0 dropped, 2 kept\n"},
        {"a file added to the list", [] {}, "src src/main.c",
         "Updated: 0 rescanned, 1 added, 0 dropped, 3 kept\n"},
        {"a file removed from the list", [] {}, "src/main.c src/sub/util.h",
         "Updated: 0 rescanned, 0 added, 1 dropped, 2 kept\n"},
        {"a file deleted from disk", [&] { fs::remove(dir / "src/main.c"); }, "src",
         "Updated: 0 rescanned, 0 added, 1 dropped, 2 kept\n"},
        {"a file renamed", [&] { fs::rename(dir / "src/main.c", dir / "src/sub/main.c"); }, "src",
         "Updated: 0 rescanned, 1 added, 1 dropped, 2 kept\n"},
        {"the list reordered", [] {}, "src/sub src/main.c",
         "Rebuilt in the new file order: 0 rescanned, 0 added, 0 dropped, 3 kept\n"},
        {"saved by an older version, without definition marks: every file rescanned",
         [&] {
             std::string bytes = read("db.brv");
             write("db.brv", bytes.substr(0, bytes.rfind("\xDE\xF5\x55\xAA")));
         },
         "src", "Updated: 3 rescanned, 0 added, 0 dropped, 0 kept\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs again for each case: it deletes the folder, with the previous case's
        // databases, and writes and ages the sources afresh.
        SetUp();
        ASSERT_EQ(brevant("--save " + path("db.brv") + " " + path("src")).exitCode, 0);
        c.change();
        std::string sources;
        // Splits sources at spaces and makes each part absolute: for "src src/main.c" find gives
        // 3, path("src") is added and at becomes 4; the next find gives npos, min turns it into
        // 14, path("src/main.c") is added and at becomes 15, ending the loop.
        for (std::size_t at = 0; at < c.sources.size();) {
            std::size_t end = std::min(c.sources.find(' ', at), c.sources.size());
            sources += " " + path(c.sources.substr(at, end - at));
            at = end + 1;
        }
        Outcome update = brevant("--update " + path("db.brv") + sources);
        EXPECT_EQ(update.exitCode, 0);
        EXPECT_EQ(update.output, c.output);
        // The updated database must equal, byte for byte, a fresh --save over the same list.
        ASSERT_EQ(brevant("--save " + path("saved.brv") + sources).exitCode, 0);
        EXPECT_EQ(read("db.brv"), read("saved.brv"));
    }
}

// A touch that leaves a file's records as they were changes its stamp in the file as it stands; an edit
// has the database written anew. Either way the bytes are those of --save.
TEST_F(UpdateCommand, AWideDatabaseWhoseTouchedFileScansAsBeforeIsPatchedInPlace) {
    std::string many;
    // 66000 one-name lines in one source make a large database; all sources are aged before the
    // first save.
    for (int i = 0; i < 66000; ++i)
        many += "n" + std::to_string(i) + "\n";
    write("src/many.c", many);
    ageAll();
    ASSERT_EQ(brevant("--save " + path("db.brv") + " " + path("src")).exitCode, 0);
    // The inode of db.brv tells a file changed in place, same inode, from one replaced by a new
    // file.
    auto inode = [&] {
        struct stat status {};
        ::stat(path("db.brv").c_str(), &status);
        return status.st_ino;
    };
    const ino_t before = inode();
    struct Case {
        const char* what;
        std::function<void()> change;
        bool inPlace;
    };
    const fs::path main = dir / "src/main.c";
    // Each case moves main.c's stamp from this saved value, by one hour then two, so every run
    // sees a changed stamp.
    const auto stamp = fs::last_write_time(main);
    const Case cases[] = {
        {"touched", [&] { fs::last_write_time(main, stamp + std::chrono::hours(1)); }, true},
        {"edited",
         [&] {
             write("src/main.c", "int count;\n");
             fs::last_write_time(main, stamp + std::chrono::hours(2));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        Outcome update = brevant("--update " + path("db.brv") + " " + path("src"));
        EXPECT_EQ(update.exitCode, 0);
        // main.c is rescanned while util.h, more.c and many.c are kept.
        EXPECT_EQ(update.output, "Updated: 1 rescanned, 0 added, 0 dropped, 3 kept\n");
        EXPECT_EQ(inode() == before, c.inPlace);
        ASSERT_EQ(brevant("--save " + path("saved.brv") + " " + path("src")).exitCode, 0);
        // EXPECT_TRUE on the comparison, so a failure does not print both large databases.
        EXPECT_TRUE(read("db.brv") == read("saved.brv"));
    }
}

TEST_F(UpdateCommand, ANewDatabaseIsSavedAndFailuresAreThoseOfSave) {
    // Updating a database that does not exist yet adds all three sources and writes what --save
    // writes.
    Outcome update = brevant("--update " + path("db.brv") + " " + path("src"));
    EXPECT_EQ(update.exitCode, 0);
    EXPECT_EQ(update.output, "Updated: 0 rescanned, 3 added, 0 dropped, 0 kept\n");
    ASSERT_EQ(brevant("--save " + path("saved.brv") + " " + path("src")).exitCode, 0);
    EXPECT_EQ(read("db.brv"), read("saved.brv"));

    // A file named but gone: reported, its entry kept empty, the database written, exit code 2.
    update = brevant("--update " + path("db.brv") + " " + path("src") + " " + path("gone.c"));
    EXPECT_EQ(update.exitCode, 2);
    EXPECT_EQ(update.output, "brevant: " + path("gone.c") +
                                 ": Unable to open input file: No such file or directory\n"
                                 "Updated: 0 rescanned, 1 added, 0 dropped, 3 kept\n");
    EXPECT_EQ(brevant("--save " + path("saved.brv") + " " + path("src") + " " + path("gone.c")).exitCode, 2);
    EXPECT_EQ(read("db.brv"), read("saved.brv"));
}

TEST_F(UpdateCommand, WhatIsNotADatabaseOrIsDamagedIsReportedAndLeftAsItIs) {
    write("notes.brv", "not a database");
    ASSERT_EQ(brevant("--save " + path("db.brv") + " " + path("src")).exitCode, 0);
    // The first 60 bytes of a real database, which the expected message shows failing the
    // collection signature check.
    std::string damaged = read("db.brv").substr(0, 60);
    write("db.brv", damaged);
    struct Case {
        std::string database;
        std::string message;
        std::string bytes;
    };
    const Case cases[] = {
        {"notes.brv", "Not replaced: the file is not a database", "not a database"},
        {"db.brv", "Fail Token Collection Signature!", damaged},
    };
    // Each update exits 2, names the file with its cause, and leaves its bytes as they were.
    for (const Case& c : cases) {
        Outcome update = brevant("--update " + path(c.database) + " " + path("src"));
        EXPECT_EQ(update.exitCode, 2);
        EXPECT_EQ(update.output, "brevant: " + path(c.database) + ": " + c.message + "\n");
        EXPECT_EQ(read(c.database), c.bytes);
    }
}

TEST_F(BatchTest, GrepFormatGivesPathLineAndTextWithControlBytesEscaped) {
    write("src/a\033b.c", "int count;\r\n\tcount = 1; /* \001 */\nlast line count");
    ASSERT_EQ(brevant("--save " + path("db.brv") + " '" + path("src/a\033b.c") + "'").exitCode, 0);
    std::string escaped = path("src/a\\eb.c");
    // Each reference is path:line:text; the expected lines show the \r dropped, the tab kept, byte
    // 0x01 and the name's escape byte written as backslash escapes, and the unterminated last line
    // listed.
    std::string expected = escaped + ":1:int count;\n" + escaped + ":2:\tcount = 1; /* \\x01 */\n" + escaped +
                           ":3:last line count\n";
    // --format before or after --refs gives the same output.
    for (const char* arguments : {" --refs count --format=grep", " --format=grep --refs count"}) {
        Outcome refs = brevant("-x " + path("db.brv") + arguments);
        EXPECT_EQ(refs.exitCode, 0);
        EXPECT_EQ(refs.output, expected);
    }
    // --defs takes the form too: only the line that defines count.
    Outcome defs = brevant("-x " + path("db.brv") + " --defs count --format=grep");
    EXPECT_EQ(defs.exitCode, 0);
    EXPECT_EQ(defs.output, escaped + ":1:int count;\n");
    // The text is the file's as it is now: a line it no longer has is empty.
    write("src/a\033b.c", "int count;\n");
    EXPECT_EQ(brevant("-x " + path("db.brv") + " --refs count --format=grep").output,
              escaped + ":1:int count;\n" + escaped + ":2:\n" + escaped + ":3:\n");

    // --format with --names, and an unknown format, are usage errors: exit 2, a message, then the
    // usage text.
    Outcome withNames = brevant("-x " + path("db.brv") + " --names count --format=grep");
    EXPECT_EQ(withNames.exitCode, 2);
    EXPECT_TRUE(withNames.output.starts_with("brevant: --format goes with --refs and --defs\nusage:"))
        << withNames.output;

    Outcome unknown = brevant("-x " + path("db.brv") + " --refs count --format=vim");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(
        unknown.output.starts_with("brevant: Unknown listing format vim: --format=grep is the one\nusage:"))
        << unknown.output;
}
