// stat(2) behind the file-status service.
#include "os/file_status.h"

#include <sys/stat.h>

namespace os {

std::optional<std::int64_t> lastWriteTime(const char* path) {
    struct stat status;
    if (::stat(path, &status) != 0) return std::nullopt;
    return static_cast<std::int64_t>(status.st_mtim.tv_sec);
}

} // namespace os
