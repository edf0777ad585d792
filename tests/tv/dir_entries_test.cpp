// Tests of directory listings, wildcards and path completion for the file dialogs.
#include "tv/dir_entries.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Flattens a listing into one string: directories get a trailing slash, and every name is followed
// by a space.
std::string names(const std::vector<DirEntry>& entries) {
    std::string text;
    for (const auto& entry : entries)
        text += entry.name + (entry.isDirectory ? "/ " : " ");
    return text;
}

class DirEntriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps concurrent test runs from sharing a directory.
        root = fs::temp_directory_path() / ("brevant-dir-" + std::to_string(::getpid()));
        fs::create_directories(root / "sub");
        fs::create_directories(root / "Alpha");
        fs::create_directories(root / ".git");
        // The dot file and dot directory are listed only when the wildcard is ".*".
        for (const char* name : {"b.c", "a.h", "Makefile", "z.brv", ".hidden.c"})
            std::ofstream(root / name) << "x";
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

// In each case "../" comes first, then directories, then matching files in byte order (uppercase
// before lowercase). "?.[ch]" matches a one-character name ending in .c or .h.
TEST_F(DirEntriesTest, DirectoriesFirstThenMatchingFilesInByteOrder) {
    struct Case {
        const char* wildcard;
        const char* expected;
    } cases[] = {
        {"*.*", "../ Alpha/ sub/ Makefile a.h b.c z.brv "},
        {"*", "../ Alpha/ sub/ Makefile a.h b.c z.brv "},
        {"*.brv", "../ Alpha/ sub/ z.brv "},
        {"?.[ch]", "../ Alpha/ sub/ a.h b.c "},
        {".*", "../ .git/ Alpha/ sub/ .hidden.c "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(readDirectory(root.string(), c.wildcard)), c.expected) << c.wildcard;
}

TEST_F(DirEntriesTest, RootHasNoParentAndMissingDirectoryIsEmpty) {
    // The root listing has no "../" entry, while a missing directory still lists only "../".
    EXPECT_NE(names(readDirectory("/", "*")).substr(0, 3), "../");
    EXPECT_EQ(names(readDirectory((root / "missing").string(), "*")), "../ ");
}

TEST(FullPathTest, ResolvesAgainstBaseAndNormalises) {
    ::setenv("HOME", "/home/u", 1);
    struct Case {
        const char* base;
        const char* text;
        const char* expected;
    } cases[] = {
        {"/src", "a.c", "/src/a.c"},
        {"/src/", "../b/./c.h", "/b/c.h"},
        {"/src", "/etc/x", "/etc/x"},
        {"/src", "sub/", "/src/sub"},
        {"/", "..", "/"},
        {"/src", "~/db.brv", "/home/u/db.brv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fullPath(c.base, c.text), c.expected) << c.base << " + " << c.text;
}

} // namespace
