// The file output buffer: what a stream writes through it ends up in the file, seeks back included.
#include "os/file_output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

namespace {

// Reads the whole file in binary mode, so the 3 MiB of 'L' compare byte for byte.
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FileOutput, SmallAndLargePiecesAndARewriteReachTheFile) {
    char path[] = "/tmp/brevant-output-XXXXXX";
    int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string large(3 << 20, 'L'); // beyond the buffer: written directly
    {
        os::FileOutputBuffer buffer(fd);
        std::ostream out(&buffer);
        out << "head";
        EXPECT_EQ(out.tellp(), 4);
        out.write(large.data(), static_cast<std::streamsize>(large.size()));
        out << "tail";
        auto end = out.tellp();
        // Four bytes of "head", the large piece, then four of "tail": 8 + 3 MiB.
        EXPECT_EQ(end, static_cast<std::streamoff>(8 + large.size()));
        // Seeking back to offset 1 and writing "EA" overwrites the 'e' and 'a' of "head", giving
        // "hEAd". The seek to the saved end then puts "!" after "tail", not over it.
        out.seekp(1);
        out << "EA";
        out.seekp(end);
        out << "!";
        EXPECT_TRUE(out.flush());
        EXPECT_TRUE(buffer.syncToDisk());
    }
    ::close(fd);
    EXPECT_EQ(contentOf(path), "hEAd" + large + "tail!");
    std::remove(path);
}

TEST(FileOutput, AFailedWriteFailsTheStreamAndTheSync) {
    char path[] = "/tmp/brevant-output-XXXXXX";
    int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The file is reopened read-only, so every write through the buffer fails.
    int readOnly = ::open(path, O_RDONLY);
    ASSERT_GE(readOnly, 0);
    os::FileOutputBuffer buffer(readOnly);
    std::ostream out(&buffer);
    out << "lost";
    // Whether "lost" is written here or earlier, the failure must show in the flush and again in
    // the sync.
    EXPECT_FALSE(out.flush());
    EXPECT_FALSE(buffer.syncToDisk());
    ::close(readOnly);
    std::remove(path);
}

} // namespace
