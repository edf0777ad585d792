// Wildcard expansion, source-tree walking and name lists.
#include "os/source_names.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// The random seed and test name make a separate root for each test, and remove_all clears a stale
// one first.
class SourceNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("brevant-names-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    // touch makes missing parent directories first, so names like "b/x.c" can be made directly.
    void touch(const std::string& relative) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << "x\n";
    }
    std::string path(const std::string& relative) const { return (root / relative).string(); }
    fs::path root;
};

TEST_F(SourceNamesTest, WildcardMatchesRegularVisibleFilesSorted) {
    touch("b.c");
    touch("a.c");
    touch(".hidden.c");
    fs::create_directories(root / "dir.c");
    EXPECT_EQ(os::expandWildcard(path("*.c")), (std::vector<std::string>{path("a.c"), path("b.c")}));
}

// With no match, the pattern comes back as written, as a shell does.
TEST_F(SourceNamesTest, WildcardWithoutMatchStaysAsWritten) {
    EXPECT_EQ(os::expandWildcard(path("*.zz")), std::vector<std::string>{path("*.zz")});
}

TEST(SourceNames, SourceEndingsInAnyCase) {
    for (const char* name :
         {"a.c", "A.C", "x.h", "x.cc", "x.CPP", "x.cxx", "x.hh", "x.hpp", "x.HXX", "x.inl"})
        EXPECT_TRUE(os::isSourceName(name)) << name;
    // "c" has no ending, "dir.c/readme" ends in "readme", and ".cs" and ".hpp~" are not source
    // endings.
    for (const char* name : {"a.o", "Makefile", "c", "dir.c/readme", "x.cs", "x.hpp~"})
        EXPECT_FALSE(os::isSourceName(name)) << name;
}

// The hidden directory .git, the hidden file in c, the link to b and the non-source README are all
// skipped, so b/x.c appears once. Order is by full path: "b.c" < "b.h" < "b/x.c", because '.'
// sorts before '/'.
TEST_F(SourceNamesTest, TreeWalkIsInSortedPathOrderSkippingHiddenAndLinks) {
    touch("b.c");
    touch("b/x.c");
    touch("b.h");
    touch("a/README");
    touch("a/z.hpp");
    touch(".git/config.c");
    touch("c/.hidden.h");
    fs::create_directory_symlink(root / "b", root / "link");
    std::vector<std::string> expected = {path("a/z.hpp"), path("b.c"), path("b.h"), path("b/x.c")};
    os::SourceNames found = os::sourcesBelow(root.string());
    EXPECT_EQ(found.names, expected);
    EXPECT_TRUE(found.failures.empty());
}

TEST(SourceNames, NameListSkipsBlankLinesAndCarriageReturns) {
    // Empty lines are dropped, a trailing \r is removed, inner spaces stay, and the last line
    // counts without a newline.
    std::istringstream list("a.c\n\nb dir/c.h\r\n\r\nlast.c");
    EXPECT_EQ(os::readNameList(list), (std::vector<std::string>{"a.c", "b dir/c.h", "last.c"}));
}

// A directory stands for the sources below it. An empty directory or a missing name is kept as
// given, so the open that follows can report it. A wildcard is expanded.
TEST_F(SourceNamesTest, SourceArgumentStandsForItsSources) {
    touch("tree/a.c");
    touch("tree/sub/b.h");
    fs::create_directories(root / "empty");
    touch("one.c");
    EXPECT_EQ(os::sourceNamesFor(path("tree")).names,
              (std::vector<std::string>{path("tree/a.c"), path("tree/sub/b.h")}));
    EXPECT_EQ(os::sourceNamesFor(path("empty")).names, std::vector<std::string>{path("empty")});
    EXPECT_EQ(os::sourceNamesFor(path("*.c")).names, std::vector<std::string>{path("one.c")});
    EXPECT_EQ(os::sourceNamesFor("missing.c").names, std::vector<std::string>{"missing.c"});
}

TEST_F(SourceNamesTest, NameListFileIsReadWholeFromAFileOrAPipe) {
    std::ofstream(root / "list") << "a.c\nb.c\n";
    os::SourceNames listed = os::readNameListFile(path("list"));
    EXPECT_EQ(listed.names, (std::vector<std::string>{"a.c", "b.c"}));
    EXPECT_TRUE(listed.failures.empty());
    // Process substitution hands over a pipe: --files-from <(find ...).
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Four bytes fit in the pipe, so writing before any reader does not block; closing the write
    // end gives the reader its end.
    ASSERT_EQ(::write(fds[1], "p.c\n", 4), 4);
    ::close(fds[1]);
    EXPECT_EQ(os::readNameListFile("/dev/fd/" + std::to_string(fds[0])).names,
              std::vector<std::string>{"p.c"});
    ::close(fds[0]);
}

// Before, a directory read as an empty list and a FIFO with no writer blocked: the database was replaced
// by an empty one, or the program hung.
TEST_F(SourceNamesTest, NameListThatCannotBeReadOrNamesNothingIsAFailure) {
    // Failing to read (ENOENT, EISDIR, or notRegularFile for a device) is told apart from reading
    // no names (cause 0). A FIFO with no writer reads as empty, so it lands in the second group
    // instead of blocking. Each case must yield no names and exactly one failure.
    fs::create_directories(root / "dir");
    std::ofstream(root / "blank") << "\n\r\n";
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    struct Case {
        std::string list;
        std::string message;
        int cause;
    };
    const Case cases[] = {
        {path("nothing-here"), "Unable to read the file list " + path("nothing-here"), ENOENT},
        {path("dir"), "Unable to read the file list " + path("dir"), EISDIR},
        {"/dev/zero", "Unable to read the file list /dev/zero", os::notRegularFile},
        {path("blank"), "The file list " + path("blank") + " names no file", 0},
        {path("fifo"), "The file list " + path("fifo") + " names no file", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        os::SourceNames listed = os::readNameListFile(c.list);
        EXPECT_TRUE(listed.names.empty());
        ASSERT_EQ(listed.failures.size(), 1u);
        EXPECT_EQ(listed.failures[0].message, c.message);
        EXPECT_EQ(listed.failures[0].path, c.list);
        EXPECT_EQ(listed.failures[0].systemError, c.cause);
    }
}
