// Tests of read-only file mappings: what they show, and files that shrink under them.
#include "os/mapped_file.h"

#include "os/failure.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class MappedFileTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("mapped_file_test_" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(MappedFileTest, ShowsTheFileAndRefusesWhatCannotBeMapped) {
    os::MappedFile file;
    ASSERT_EQ(file.open(write("a.bin", "mapped bytes")), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.bytes().data()), file.bytes().size()), "mapped bytes");
    os::MappedFile moved(std::move(file));
    EXPECT_TRUE(file.bytes().empty());
    EXPECT_EQ(moved.bytes().size(), 12u);

    EXPECT_EQ(file.open(write("empty.bin", "")), 0);
    EXPECT_TRUE(file.bytes().empty());
    EXPECT_EQ(file.open((dir / "absent").string()), ENOENT);
    EXPECT_EQ(file.open(dir.string()), EISDIR);
    EXPECT_EQ(file.open("/dev/null"), os::notRegularFile);
    EXPECT_TRUE(file.bytes().empty());
}

TEST_F(MappedFileTest, PagesThatVanishFromAShrunkFileReadAsZeros) {
    // Another program may shorten the file in place while it is mapped: reading past its new end would
    // raise SIGBUS and end the program.
    const long page = ::sysconf(_SC_PAGESIZE);
    std::string path = write("shrinks.bin", std::string(static_cast<std::size_t>(4 * page), 'x'));
    os::MappedFile file;
    ASSERT_EQ(file.open(path), 0);
    fs::resize_file(path, static_cast<std::uintmax_t>(page));
    auto bytes = file.bytes();
    EXPECT_EQ(bytes[static_cast<std::size_t>(page) - 1], 'x');
    EXPECT_EQ(bytes[static_cast<std::size_t>(2 * page) + 5], 0);
    EXPECT_EQ(bytes[static_cast<std::size_t>(4 * page) - 1], 0);

    // A second mapping is guarded on its own; releasing pages of an intact one keeps its bytes.
    std::string other = write("intact.bin", std::string(static_cast<std::size_t>(3 * page), 'y'));
    os::MappedFile intact;
    ASSERT_EQ(intact.open(other), 0);
    intact.release(0, intact.bytes().size());
    EXPECT_EQ(intact.bytes()[static_cast<std::size_t>(2 * page)], 'y');
}

} // namespace
