// Writing a new file through a stream: a buffer over a file descriptor that starts the disk writes as
// the data comes, so that making the whole file durable at the end takes little more than the last part.
#pragma once

#include <cstdint>
#include <streambuf>
#include <vector>

namespace os {

class FileOutputBuffer : public std::streambuf {
public:
    // Writes to `fd`, which stays the caller's to close.
    explicit FileOutputBuffer(int fd);
    ~FileOutputBuffer() override;
    FileOutputBuffer(const FileOutputBuffer&) = delete;
    FileOutputBuffer& operator=(const FileOutputBuffer&) = delete;

    // Sends what is buffered and waits until the whole file is on disk; false on any failed write.
    bool syncToDisk();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize n) override;
    int sync() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode mode) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;

private:
    bool flushBuffer();
    bool writeAll(const char* data, std::size_t n);

    int fd_;
    std::vector<char> buffer_;
    bool failed_ = false;
    std::uint64_t position_ = 0;    // file offset of the buffer's first byte
    std::uint64_t writtenBack_ = 0; // bytes from 0 whose writeback has been started
};

} // namespace os
