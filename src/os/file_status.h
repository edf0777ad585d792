// Last-write times and identities of files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace os {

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

} // namespace os
