// Opening, checking and scanning one source file.
#include "scan/source_reader.h"

#include "os/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

// `format` holds the path's place as %s and ends with a newline.
ScanFailure failure(ScanFault fault, const char* format, const std::string& path, int error = 0) {
    ScanFailure result;
    result.fault = fault;
    result.message = format;
    result.message.replace(result.message.find("%s"), 2, path);
    result.path = path;
    result.systemError = error;
    return result;
}

} // namespace

std::optional<ScanFailure> readSourceFile(const std::string& path, FileScanRecord& record) {
    record.lastWriteTime = 0;
    constexpr const char* cannotOpen = "Unable to open input file %s\n";
    os::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status;
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0)
        return failure(ScanFault::cannotOpen, cannotOpen, path, errno);
    if (S_ISDIR(status.st_mode)) return failure(ScanFault::cannotOpen, cannotOpen, path, EISDIR);
    if (S_ISREG(status.st_mode) && status.st_size > static_cast<off_t>(FileByteSource::offsetLimit))
        return failure(ScanFault::tooLarge, "Input file %s is 4 GiB or larger and cannot be scanned\n", path);
    record.lastWriteTime = static_cast<std::int64_t>(status.st_mtim.tv_sec);
    FileByteSource source(file.get());
    recordScan(source, record);
    if (source.error() != 0) {
        // The screen shows the cause in the message itself: nothing else tells why the file was dropped.
        ScanFailure failed = failure(ScanFault::readError, "Unable to read input file %s\n", path, source.error());
        failed.message.insert(failed.message.size() - 1, std::string(": ") + std::strerror(source.error()));
        return failed;
    }
    return std::nullopt;
}
