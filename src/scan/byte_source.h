// Where the scanner's bytes come from: an open file descriptor, or text in memory for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies up to `capacity` (> 0) bytes into `into`; 0 means the end of the input (or a read error,
    // which `error()` then tells).
    virtual std::size_t read(char* into, std::size_t capacity) = 0;
    // The errno of the failure that ended the input early, 0 when the input ended normally.
    virtual int error() const { return 0; }
};

// Reads a file descriptor it does not own. Stops with EFBIG rather than go past `limit` bytes, so that
// offsets of a file that grows while it is read still fit their 32 bits.
class FileByteSource : public ByteSource {
public:
    static constexpr std::uint64_t offsetLimit = 0xFFFFFFFFu;
    explicit FileByteSource(int fd, std::uint64_t limit = offsetLimit) : fd_(fd), limit_(limit) {}
    std::size_t read(char* into, std::size_t capacity) override;
    int error() const override { return error_; }

private:
    int fd_;
    std::uint64_t limit_;
    std::uint64_t total_ = 0;
    int error_ = 0;
};

// Hands out `text` at most `chunk` bytes per read, so tests can force every refill boundary.
class MemoryByteSource : public ByteSource {
public:
    explicit MemoryByteSource(std::string_view text, std::size_t chunk = SIZE_MAX)
        : text_(text), chunk_(chunk) {}
    std::size_t read(char* into, std::size_t capacity) override;

private:
    std::string_view text_;
    std::size_t chunk_;
};
