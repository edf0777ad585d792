// Buffer handling of the lexical scanner.
#include "scan/source_scanner.h"

#include <algorithm>
#include <cstring>

SourceScanner::SourceScanner(ByteSource& source, std::size_t bufferSize)
    : source_(source), capacity_(std::max<std::size_t>(bufferSize, 1) + 1) {
    buffer_.reset(new char[capacity_]);
    buffer_[0] = 0; // the NUL past the (no) bytes
}

void SourceScanner::refill() {
    if (tokenStart_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + tokenStart_, end_ - tokenStart_);
        bufferOffset_ += tokenStart_;
        pos_ -= tokenStart_;
        end_ -= tokenStart_;
        tokenStart_ = 0;
    }
    // Room for at least one byte read, or for the end's NUL, plus the NUL kept past the bytes.
    if (capacity_ - end_ < 2) {
        std::size_t grown = capacity_ * 2;
        std::unique_ptr<char[]> larger(new char[grown]);
        std::memcpy(larger.get(), buffer_.get(), end_);
        buffer_ = std::move(larger);
        capacity_ = grown;
    }
    std::size_t got = source_.read(buffer_.get() + end_, capacity_ - end_ - 1);
    // No candidate reads past a NUL, so the end is never asked for twice.
    if (got == 0) buffer_[end_++] = 0;
    end_ += got;
    buffer_[end_] = 0;
}
