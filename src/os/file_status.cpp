// stat(2) behind the file-status service.
#include "os/file_status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace os {

std::int64_t currentTime() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Only whole seconds are kept here, so two writes within the same second give the same value; the
// identities below keep nanoseconds.
std::optional<std::int64_t> lastWriteTime(const char* path) {
    struct stat status;
    if (::stat(path, &status) != 0) return std::nullopt;
    return static_cast<std::int64_t>(status.st_mtim.tv_sec);
}

namespace {

// The seconds are widened to 64 bits before the multiplication so the product cannot overflow; a
// stamp of 1 s and 500000000 ns becomes 1500000000.
FileIdentity identityOf(const struct stat& status) {
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
                        static_cast<std::int64_t>(status.st_size)};
}

} // namespace

std::optional<FileIdentity> fileIdentity(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return identityOf(status);
}

// Because it stats the open descriptor, this is the identity of the file as it was opened, even
// after another file has been renamed over its name.
std::optional<FileIdentity> fileIdentity(int descriptor) {
    struct stat status;
    if (::fstat(descriptor, &status) != 0) return std::nullopt;
    return identityOf(status);
}

std::optional<FileState> fileState(const char* path) {
    struct stat status;
    if (::stat(path, &status) != 0) return std::nullopt;
    FileState state;
    state.lastWriteTime = static_cast<std::int64_t>(status.st_mtim.tv_sec);
    state.size = static_cast<std::uint64_t>(status.st_size);
    state.regular = S_ISREG(status.st_mode);
    // The effective ids decide, as they do for the open that a scan makes.
    state.readable = ::faccessat(AT_FDCWD, path, R_OK, AT_EACCESS) == 0;
    return state;
}

} // namespace os
