// A temporary file beside the target, renamed over it; a signal handler that removes it on the way out.
// A patch is written where it goes.
#include "os/file_replacement.h"

#include "os/file_descriptor.h"

#include <climits>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace os {

namespace {

// The temporary file being written, where a signal handler can reach it without allocating: one save
// runs at a time (replaceLock).
char temporaryPath[PATH_MAX];
std::atomic<bool> temporaryExists{false};
std::mutex replaceLock;

constexpr std::array<int, 3> endingSignals = {SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, endingSignals.size()> formerActions;
std::array<bool, endingSignals.size()> handled{};

void removeTemporaryAndEnd(int sig) {
    if (temporaryExists.exchange(false)) ::unlink(temporaryPath);
    // The former action (the default, or the screen's terminal restore) takes the signal once this
    // handler returns.
    for (std::size_t i = 0; i < endingSignals.size(); ++i)
        if (endingSignals[i] == sig) ::sigaction(sig, &formerActions[i], nullptr);
    ::raise(sig);
}

// Installs the handler for the duration of one replacement; a signal the process ignores stays ignored.
class TemporaryFileGuard {
public:
    TemporaryFileGuard() {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = removeTemporaryAndEnd;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < endingSignals.size(); ++i) {
            ::sigaction(endingSignals[i], nullptr, &formerActions[i]);
            handled[i] = formerActions[i].sa_handler != SIG_IGN;
            if (handled[i]) ::sigaction(endingSignals[i], &action, nullptr);
        }
    }
    ~TemporaryFileGuard() {
        for (std::size_t i = 0; i < endingSignals.size(); ++i)
            if (handled[i]) ::sigaction(endingSignals[i], &formerActions[i], nullptr);
    }
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;
};

// Holds the ending signals back while the temporary file appears or goes, so that the handler never
// misses one that exists nor removes one that is someone else's.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int sig : endingSignals)
            sigaddset(&held, sig);
        ::pthread_sigmask(SIG_BLOCK, &held, &before);
    }
    ~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t before;
};

// 0 when the existing file at `target` may be replaced (or there is none).
int replaceableError(const std::string& target, mode_t& mode) {
    struct stat status;
    if (::stat(target.c_str(), &status) != 0) {
        if (errno != ENOENT) return errno;
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
        return 0;
    }
    if (S_ISDIR(status.st_mode)) return EISDIR;
    if (::access(target.c_str(), W_OK) != 0) return errno;
    // Root may write anything; a file that grants writing to no one is still not to be replaced.
    if (::geteuid() == 0 && (status.st_mode & 0222) == 0) return EACCES;
    mode = status.st_mode & 07777;
    return 0;
}

int orEio(int error) {
    return error != 0 ? error : EIO;
}

} // namespace

std::string linkTarget(const std::string& path, int& error) {
    error = 0;
    std::string current = path;
    for (int links = 0; links <= 40; ++links) {
        struct stat status;
        if (::lstat(current.c_str(), &status) != 0) {
            if (errno != ENOENT) error = errno;
            return current;
        }
        if (!S_ISLNK(status.st_mode)) return current;
        std::string target(PATH_MAX, '\0');
        ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) {
            error = errno;
            return current;
        }
        target.resize(static_cast<std::size_t>(length));
        auto slash = current.rfind('/');
        current = target.front() == '/' || slash == std::string::npos ? target
                                                                      : current.substr(0, slash + 1) + target;
    }
    error = ELOOP;
    return current;
}

int replaceFile(const std::string& path, const std::function<bool(int fd)>& write) {
    int error = 0;
    std::string target = linkTarget(path, error);
    mode_t mode = 0;
    if (error == 0) error = replaceableError(target, mode);
    if (error != 0) return error;
    std::string pattern = target + ".XXXXXX";
    if (pattern.size() >= sizeof temporaryPath) return ENAMETOOLONG;

    std::lock_guard<std::mutex> oneAtATime(replaceLock);
    TemporaryFileGuard guard;
    FileDescriptor fd;
    {
        EndingSignalsHeld held;
        std::memcpy(temporaryPath, pattern.c_str(), pattern.size() + 1);
        fd = FileDescriptor(::mkstemp(temporaryPath));
        if (!fd.isOpen()) return errno;
        temporaryExists = true;
    }
    ::fchmod(fd.get(), mode);
    errno = 0;
    try {
        // On disk before the rename, so that a crash leaves the old file or the whole new one.
        if (!write(fd.get()) || ::fsync(fd.get()) != 0) error = orEio(errno);
    } catch (...) {
        EndingSignalsHeld held;
        ::unlink(temporaryPath);
        temporaryExists = false;
        throw;
    }
    if (!fd.close() && error == 0) error = orEio(errno);
    EndingSignalsHeld held;
    if (error == 0 && std::rename(temporaryPath, target.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temporaryPath);
    temporaryExists = false;
    return error;
}

int patchFile(const std::string& path, const FileIdentity& expected, std::span<const FilePatch> patches) {
    int error = 0;
    std::string target = linkTarget(path, error);
    mode_t mode = 0;
    if (error == 0) error = replaceableError(target, mode);
    if (error != 0) return error;
    // Not blocking: a FIFO put there meanwhile is not the file expected, and must not hold the program.
    FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isOpen()) return errno;
    if (fileIdentity(fd.get()) != expected) return ESTALE;
    for (const FilePatch& patch : patches) {
        for (std::size_t done = 0; done < patch.bytes.size();) {
            ssize_t n = ::pwrite(fd.get(), patch.bytes.data() + done, patch.bytes.size() - done,
                                 static_cast<off_t>(patch.offset + done));
            if (n <= 0) return orEio(n < 0 ? errno : 0);
            done += static_cast<std::size_t>(n);
        }
    }
    if (patches.empty() && ::futimens(fd.get(), nullptr) != 0) return errno;
    if (::fsync(fd.get()) != 0) return orEio(errno);
    if (!fd.close()) return orEio(errno);
    return 0;
}

} // namespace os
