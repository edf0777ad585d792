// A stream buffer over a file descriptor with early writeback.
#include "os/file_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace os {

namespace {

// One mebibyte; a piece at least this large, or too large for the space left, bypasses the buffer.
constexpr std::size_t bufferSize = 1 << 20;
// Writeback is started for every stretch of this many bytes written.
constexpr std::uint64_t writebackStep = 32 << 20;

} // namespace

// pwrite ignores the descriptor's own offset, so output always starts at file offset 0, wherever
// `fd` stands.
FileOutputBuffer::FileOutputBuffer(int fd) : fd_(fd), buffer_(bufferSize) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

// A failure here goes unreported; a caller learns of it only from syncToDisk() or sync().
FileOutputBuffer::~FileOutputBuffer() {
    flushBuffer();
}

// Short writes are continued at the advanced offset and EINTR is retried. Any other error sets
// failed_ for good, and every later write then returns false at once.
bool FileOutputBuffer::writeAll(const char* data, std::size_t n) {
    while (n > 0 && !failed_) {
        ssize_t got = ::pwrite(fd_, data, n, static_cast<off_t>(position_));
        if (got < 0) {
            if (errno != EINTR) failed_ = true;
            continue;
        }
        data += got;
        n -= static_cast<std::size_t>(got);
        position_ += static_cast<std::uint64_t>(got);
    }
    // At 32 MiB past the last writeback start, writeback of just that stretch begins.
    if (!failed_ && position_ >= writtenBack_ + writebackStep) {
        // Only a hint to the kernel: its outcome shows in syncToDisk().
        ::sync_file_range(fd_, static_cast<off_t>(writtenBack_), static_cast<off_t>(position_ - writtenBack_),
                          SYNC_FILE_RANGE_WRITE);
        writtenBack_ = position_;
    }
    return !failed_;
}

bool FileOutputBuffer::flushBuffer() {
    // The buffer is emptied before writing, so bytes whose write fails are dropped rather than
    // retried.
    auto n = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return writeAll(buffer_.data(), n);
}

FileOutputBuffer::int_type FileOutputBuffer::overflow(int_type c) {
    if (!flushBuffer()) return traits_type::eof();
    // A flush request through EOF reports success as any value other than EOF.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize FileOutputBuffer::xsputn(const char* data, std::streamsize n) {
    auto size = static_cast<std::size_t>(n);
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), data, size);
        pbump(static_cast<int>(size));
        return n;
    }
    // A large piece goes out directly rather than through the buffer.
    if (!flushBuffer() || !writeAll(data, size)) return 0;
    return n;
}

int FileOutputBuffer::sync() {
    return flushBuffer() ? 0 : -1;
}

// Only absolute seeks and the position query work; the query counts buffered bytes, so position_
// 4096 with 100 bytes buffered answers 4196.
FileOutputBuffer::pos_type FileOutputBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                     std::ios_base::openmode mode) {
    if (direction == std::ios_base::beg) return seekpos(pos_type(offset), mode);
    if (direction == std::ios_base::cur && offset == 0)
        return pos_type(static_cast<off_type>(position_ + static_cast<std::uint64_t>(pptr() - pbase())));
    return pos_type(off_type(-1));
}

FileOutputBuffer::pos_type FileOutputBuffer::seekpos(pos_type position, std::ios_base::openmode) {
    // Flushing first makes the buffered bytes land at the old offset before later writes go to the
    // new one.
    if (!flushBuffer() || off_type(position) < 0) return pos_type(off_type(-1));
    position_ = static_cast<std::uint64_t>(off_type(position));
    return position;
}

bool FileOutputBuffer::syncToDisk() {
    return flushBuffer() && ::fsync(fd_) == 0;
}

} // namespace os
