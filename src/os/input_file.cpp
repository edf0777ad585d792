// open(2) with O_NONBLOCK, then a check of the kind of file.
#include "os/input_file.h"

#include "os/failure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace os {

InputFile openInputFile(const std::string& path, InputKinds accepted) {
    InputFile file;
    // O_NONBLOCK keeps open from waiting for a FIFO's writer or a device; it is taken off again below.
    file.descriptor = FileDescriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status;
    if (!file.descriptor.isOpen() || ::fstat(file.descriptor.get(), &status) != 0) {
        file.error = errno;
    } else if (S_ISDIR(status.st_mode)) {
        file.error = EISDIR;
    } else if (S_ISREG(status.st_mode)) {
        file.size = static_cast<std::uint64_t>(status.st_size);
        file.lastWriteTime = static_cast<std::int64_t>(status.st_mtim.tv_sec);
    } else if (S_ISFIFO(status.st_mode) && accepted == InputKinds::regularFilesAndPipes) {
        // A FIFO that no one writes to reads as empty rather than waiting for a writer.
        file.isPipe = true;
    } else {
        file.error = notRegularFile;
    }
    if (file.error == 0) {
        int flags = ::fcntl(file.descriptor.get(), F_GETFL);
        if (flags < 0 || ::fcntl(file.descriptor.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
            file.error = errno;
    }
    if (file.error != 0) file.descriptor.close();
    return file;
}

bool readToEnd(int fd, std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t step = 1 << 16;
    for (;;) {
        std::size_t used = bytes.size();
        bytes.resize(used + step);
        ssize_t got = ::read(fd, bytes.data() + used, step);
        bytes.resize(used + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got == 0) return true;
        if (got < 0 && errno != EINTR) return false;
    }
}

} // namespace os
