// Replacing a file: links kept, read-only files refused, nothing half-written, no temporary file left
// behind by a failure or by a signal that ends the process.
#include "os/file_replacement.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileReplacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Not named by the process: a death test's child runs in a process of its own on the same files.
        dir = fs::temp_directory_path() / (std::string("brevant-replace-") +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "real");
    }
    void TearDown() override {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    void put(const std::string& name, const std::string& text) const { std::ofstream(dir / name) << text; }
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Every entry of the test's directory tree, to catch a temporary file left behind.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            names.push_back(entry.path().lexically_relative(dir).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static bool writeText(int fd, const std::string& text) {
        return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    fs::path dir;
};

} // namespace

TEST_F(FileReplacementTest, NewFileAndReplacedFileKeepTheirPermissions) {
    EXPECT_EQ(os::replaceFile(path("new.brv"), [](int fd) { return writeText(fd, "new"); }), 0);
    EXPECT_EQ(read("new.brv"), "new");
    put("old.brv", "old");
    fs::permissions(dir / "old.brv", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(os::replaceFile(path("old.brv"), [](int fd) { return writeText(fd, "newer"); }), 0);
    EXPECT_EQ(read("old.brv"), "newer");
    EXPECT_EQ(fs::status(dir / "old.brv").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entries(), (std::vector<std::string>{"new.brv", "old.brv", "real"}));
}

// Before, saving through a link replaced the link with a regular file.
TEST_F(FileReplacementTest, ALinkStaysAndItsTargetIsReplaced) {
    put("real/db.brv", "old");
    fs::create_symlink("real/db.brv", dir / "relative.brv");
    fs::create_symlink(dir / "relative.brv", dir / "chain.brv");
    fs::create_symlink("gone.brv", dir / "real/dangling.brv");
    EXPECT_EQ(os::replaceFile(path("chain.brv"), [](int fd) { return writeText(fd, "new"); }), 0);
    EXPECT_TRUE(fs::is_symlink(dir / "chain.brv"));
    EXPECT_TRUE(fs::is_symlink(dir / "relative.brv"));
    EXPECT_EQ(read("real/db.brv"), "new");
    // A link to nothing yet: the file it names is made, beside the link that names it relatively.
    EXPECT_EQ(os::replaceFile(path("real/dangling.brv"), [](int fd) { return writeText(fd, "made"); }), 0);
    EXPECT_TRUE(fs::is_symlink(dir / "real/dangling.brv"));
    EXPECT_EQ(read("real/gone.brv"), "made");
    EXPECT_EQ(entries(), (std::vector<std::string>{"chain.brv", "real", "real/dangling.brv", "real/db.brv",
                                                   "real/gone.brv", "relative.brv"}));
}

// Before, a database of mode 0444 was replaced without a word.
TEST_F(FileReplacementTest, WhatMayNotBeReplacedIsLeftAsItIs) {
    put("read-only.brv", "old");
    fs::permissions(dir / "read-only.brv",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    struct Case {
        std::string name;
        int error;
    };
    const Case cases[] = {
        {path("read-only.brv"), EACCES},
        {path("real"), EISDIR},
        {path("loop-a"), ELOOP},
        {path("no/such/dir.brv"), ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool written = false;
        EXPECT_EQ(os::replaceFile(c.name, [&](int) { return written = true; }), c.error);
        EXPECT_FALSE(written);
    }
    EXPECT_EQ(read("read-only.brv"), "old");
    EXPECT_EQ(entries(), (std::vector<std::string>{"loop-a", "loop-b", "read-only.brv", "real"}));
}

TEST_F(FileReplacementTest, APatchWritesOnlyItsBytesIntoTheFileExpected) {
    put("real/db.brv", "0123456789");
    fs::create_symlink("real/db.brv", dir / "link.brv");
    const std::vector<os::FilePatch> patches = {{1, "ab"}, {7, "XYZ"}};
    auto identity = os::fileIdentity(path("link.brv"));
    ASSERT_TRUE(identity);
    EXPECT_EQ(os::patchFile(path("link.brv"), *identity, patches), 0);
    EXPECT_EQ(read("real/db.brv"), "0ab3456XYZ");
    EXPECT_TRUE(fs::is_symlink(dir / "link.brv"));

    // Written since the identity was taken, or replaced: not the file expected.
    identity = os::fileIdentity(path("real/db.brv"));
    put("real/db.brv", "changed!!!");
    EXPECT_EQ(os::patchFile(path("real/db.brv"), *identity, patches), ESTALE);
    EXPECT_EQ(read("real/db.brv"), "changed!!!");

    // No patch: the bytes stay and the last-write time becomes now.
    auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(dir / "real/db.brv", old);
    identity = os::fileIdentity(path("real/db.brv"));
    EXPECT_EQ(os::patchFile(path("real/db.brv"), *identity, {}), 0);
    EXPECT_EQ(read("real/db.brv"), "changed!!!");
    EXPECT_GT(fs::last_write_time(dir / "real/db.brv"), old);

    // What replaceFile refuses, patchFile refuses.
    fs::permissions(dir / "real/db.brv",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    identity = os::fileIdentity(path("real/db.brv"));
    EXPECT_EQ(os::patchFile(path("real/db.brv"), *identity, patches), EACCES);
    EXPECT_EQ(read("real/db.brv"), "changed!!!");
    EXPECT_EQ(entries(), (std::vector<std::string>{"link.brv", "real", "real/db.brv"}));
}

TEST_F(FileReplacementTest, AFailedOrThrowingWriteLeavesTheOldFileAndNoTemporary) {
    put("db.brv", "old");
    EXPECT_EQ(os::replaceFile(path("db.brv"),
                              [](int fd) {
                                  writeText(fd, "half");
                                  errno = ENOSPC;
                                  return false;
                              }),
              ENOSPC);
    EXPECT_THROW(os::replaceFile(path("db.brv"), [](int) -> bool { throw std::bad_alloc(); }),
                 std::bad_alloc);
    EXPECT_EQ(read("db.brv"), "old");
    EXPECT_EQ(entries(), (std::vector<std::string>{"db.brv", "real"}));
}

// Before, SIGINT, SIGTERM or SIGHUP during a save left db.brv.XXXXXX behind every time.
TEST_F(FileReplacementTest, ASignalThatEndsTheProcessDuringTheWriteTakesTheTemporaryFileWithIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    put("db.brv", "old");
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        EXPECT_EXIT(os::replaceFile(path("db.brv"),
                                    [&](int fd) {
                                        writeText(fd, "half");
                                        ::raise(sig);
                                        return true;
                                    }),
                    ::testing::KilledBySignal(sig), "");
        EXPECT_EQ(read("db.brv"), "old");
        EXPECT_EQ(entries(), (std::vector<std::string>{"db.brv", "real"}));
    }
}

namespace {

void exitWithCodeSeven(int) {
    ::_exit(7);
}

} // namespace

// The screen's own handler (which gives the terminal back) still runs after the temporary file is gone,
// and a save that ended leaves the handlers as they were.
TEST_F(FileReplacementTest, TheFormerHandlerTakesTheSignalAfterwards) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    put("db.brv", "old");
    EXPECT_EXIT(
        {
            ::signal(SIGTERM, exitWithCodeSeven);
            os::replaceFile(path("db.brv"), [](int fd) { return writeText(fd, "new"); });
            struct sigaction after;
            ::sigaction(SIGTERM, nullptr, &after);
            if (after.sa_handler != exitWithCodeSeven) ::_exit(3);
            os::replaceFile(path("db.brv"), [](int) {
                ::raise(SIGTERM);
                return true;
            });
            ::_exit(0);
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(read("db.brv"), "new");
    EXPECT_EQ(entries(), (std::vector<std::string>{"db.brv", "real"}));
}
