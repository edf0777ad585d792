// stat(2) behind the file-status service.
#include "os/file_status.h"

#include <sys/stat.h>

namespace os {

std::optional<std::int64_t> lastWriteTime(const char* path) {
    struct stat status;
    if (::stat(path, &status) != 0) return std::nullopt;
    return static_cast<std::int64_t>(status.st_mtim.tv_sec);
}

std::optional<FileIdentity> fileIdentity(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
                        static_cast<std::int64_t>(status.st_size)};
}

} // namespace os
