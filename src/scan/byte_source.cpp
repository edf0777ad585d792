// File and memory byte sources of the scanner.
#include "scan/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

std::size_t FileByteSource::read(char* into, std::size_t capacity) {
    if (error_) return 0;
    // At the limit, one byte is probed: a byte means the file outgrew the limit (EFBIG), end of
    // file a normal end, and a failure keeps its errno.
    if (total_ >= limit_) {
        char probe;
        ssize_t got;
        do
            got = ::read(fd_, &probe, 1);
        while (got < 0 && errno == EINTR);
        if (got != 0) error_ = got > 0 ? EFBIG : errno;
        return 0;
    }
    // Never reads past the limit: with a limit of 10 and 8 bytes read, a capacity of 4096 becomes
    // 2.
    capacity = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, limit_ - total_));
    for (;;) {
        ssize_t got = ::read(fd_, into, capacity);
        if (got >= 0) {
            total_ += static_cast<std::uint64_t>(got);
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            error_ = errno;
            return 0;
        }
    }
}

std::size_t MemoryByteSource::read(char* into, std::size_t capacity) {
    // The smallest of the request, the chunk and what is left; 0 once the text is used up.
    std::size_t count = std::min({capacity, chunk_, text_.size()});
    std::memcpy(into, text_.data(), count);
    text_.remove_prefix(count);
    return count;
}
