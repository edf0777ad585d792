// A file mapped read-only into memory, for reading a large file a few pieces at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace os {

// The mapping lives as long as the object. A program that replaces the file by renaming another over it
// leaves the mapping as it was; one that shortens the file in place would make reading the pages past
// its new end raise SIGBUS: those pages read as zeros instead. (Pages that the other program rewrote in
// place show its bytes: a reader checks what it reads as it would any file.)
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the regular file at `path`, opened as os::openInputFile opens it; answers 0, or the cause of
    // the step that failed as openInputFile gives it (nothing is then mapped). An empty file maps to no
    // bytes.
    int open(const std::string& path);

    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
    // Gives back the memory of the pages that lie wholly inside bytes [begin, end); they are read from the
    // file again if touched.
    void release(std::uint64_t begin, std::uint64_t end) const;

private:
    void unmap();

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    // The slot of the SIGBUS guard's table that covers this mapping; -1 when none.
    int guardSlot_ = -1;
};

} // namespace os
