// Last-write times, identities and states of files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace os {

// The clock, in the seconds of the stamps.
std::int64_t currentTime();

// The modification time of `path`, or nothing when the file cannot be stat'ed.
std::optional<std::int64_t> lastWriteTime(const char* path);

// What tells one file from another whatever names lead to it: links and other names of the same file
// have the same identity; a file replaced under the same name, or written since, has another. The time
// and size stand beside the inode because a new file may get the inode of one just removed.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t lastWriteNanoseconds = 0;
    std::int64_t size = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `path` names (links followed), or nothing when there is none.
std::optional<FileIdentity> fileIdentity(const std::string& path);
// The identity of the open file `descriptor`, or nothing when it cannot be stat'ed.
std::optional<FileIdentity> fileIdentity(int descriptor);

// What an update needs to know of a source file without opening it.
struct FileState {
    std::int64_t lastWriteTime = 0;
    std::uint64_t size = 0;
    bool regular = false;  // a plain file, not a directory, FIFO or device
    bool readable = false; // the program may open it for reading
};

// The state of `path` (links followed), or nothing when the file cannot be stat'ed.
std::optional<FileState> fileState(const char* path);

} // namespace os
