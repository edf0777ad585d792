// Opening named inputs without waiting on FIFOs or devices: what each kind of file gives.
#include "os/input_file.h"

#include "os/failure.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Each test gets a directory holding a 7-byte regular file, a subdirectory, a FIFO, a link to that
// FIFO and a link to /dev/zero; the links have source-like names but lead to a FIFO or a device.
class InputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs in separate processes apart, and remove_all first clears
        // anything left by an earlier run with the same id.
        dir = fs::temp_directory_path() / ("brevant-input-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "dir");
        std::ofstream(dir / "file.c") << "int x;\n";
        ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
        fs::create_symlink(dir / "fifo", dir / "link-to-fifo.c");
        fs::create_symlink("/dev/zero", dir / "link-to-zero.c");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;
};

} // namespace

// Before, a FIFO named as a source or a database blocked in open, and /dev/zero was read forever.
TEST_F(InputFileTest, OnlyTheAcceptedKindsOpen) {
    // Error is 0, an errno value or os::notRegularFile, and isPipe tells whether the file was
    // taken as a pipe.
    struct Case {
        std::string name;
        os::InputKinds accepted;
        int error;
        bool isPipe;
    };
    // Links are followed, so each link is judged by its target. A FIFO opens only when pipes are
    // accepted, and /dev/zero is refused either way because it is a device, not a pipe.
    const Case cases[] = {
        {path("file.c"), os::InputKinds::regularFiles, 0, false},
        {path("missing.c"), os::InputKinds::regularFiles, ENOENT, false},
        {path("dir"), os::InputKinds::regularFiles, EISDIR, false},
        {path("dir"), os::InputKinds::regularFilesAndPipes, EISDIR, false},
        {path("fifo"), os::InputKinds::regularFiles, os::notRegularFile, false},
        {path("link-to-fifo.c"), os::InputKinds::regularFiles, os::notRegularFile, false},
        {path("link-to-zero.c"), os::InputKinds::regularFiles, os::notRegularFile, false},
        {"/dev/zero", os::InputKinds::regularFilesAndPipes, os::notRegularFile, false},
        {path("fifo"), os::InputKinds::regularFilesAndPipes, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        os::InputFile file = os::openInputFile(c.name, c.accepted);
        EXPECT_EQ(file.error, c.error);
        EXPECT_EQ(file.isPipe, c.isPipe);
        // A descriptor is open exactly when there is no error.
        EXPECT_EQ(file.descriptor.isOpen(), c.error == 0);
    }
    os::InputFile regular = os::openInputFile(path("file.c"));
    // Size 7 is the length of "int x;\n".
    EXPECT_EQ(regular.size, 7u);
    struct stat status;
    ASSERT_EQ(::stat(path("file.c").c_str(), &status), 0);
    // Only the whole seconds of the modification time are compared.
    EXPECT_EQ(regular.lastWriteTime, status.st_mtim.tv_sec);
}

TEST_F(InputFileTest, APipeIsReadToItsEndAndAFifoWithoutWriterIsEmpty) {
    // Opening a FIFO that has no writer must return at once, and reading it gives an empty,
    // successful result instead of waiting.
    os::InputFile idle = os::openInputFile(path("fifo"), os::InputKinds::regularFilesAndPipes);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(os::readToEnd(idle.descriptor.get(), bytes));
    EXPECT_TRUE(bytes.empty());

    // More than a pipe holds, so that the reader waits for the writer rather than find an end.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The writer runs on its own thread because its writes block until this thread reads; stopping
    // at a failed or zero-length write keeps the loop from spinning.
    std::string sent(200000, 'x');
    std::thread writer([&] {
        for (std::size_t at = 0; at < sent.size();) {
            ssize_t n = ::write(fds[1], sent.data() + at, sent.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
    });
    // /dev/fd/N opens the pipe's read end again by name, as a shell's process substitution would
    // hand it over.
    os::InputFile fed =
        os::openInputFile("/dev/fd/" + std::to_string(fds[0]), os::InputKinds::regularFilesAndPipes);
    ASSERT_TRUE(fed.isPipe);
    ASSERT_TRUE(os::readToEnd(fed.descriptor.get(), bytes));
    // The reader sees the end only after the writer closes fds[1], the pipe's only write end, so
    // join follows the read.
    writer.join();
    ::close(fds[0]);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), sent);
}
