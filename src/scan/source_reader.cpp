// Opening, checking and scanning one source file.
#include "scan/source_reader.h"

#include "os/input_file.h"

#include <cstring>

std::optional<ScanFailure> readSourceFile(const std::string& path, FileScanRecord& record) {
    auto failure = [&](ScanFault fault, const char* format, int error = 0) {
        ScanFailure result;
        static_cast<Failure&>(result) = failureNaming(format, path, error);
        result.fault = fault;
        return result;
    };
    record.lastWriteTime = 0;
    // A FIFO, a device or a directory named as a source cannot be opened as one: nothing waits on it.
    os::InputFile file = os::openInputFile(path);
    if (file.error != 0) return failure(ScanFault::cannotOpen, "Unable to open input file %s\n", file.error);
    if (file.size > FileByteSource::offsetLimit)
        return failure(ScanFault::tooLarge, "Input file %s is 4 GiB or larger and cannot be scanned\n");
    record.lastWriteTime = file.lastWriteTime;
    FileByteSource source(file.descriptor.get());
    recordScan(source, record);
    if (source.error() != 0) {
        ScanFailure failed = failure(ScanFault::readError, "Unable to read input file %s\n", source.error());
        // The screen shows the cause in the message itself: nothing else tells why the file was dropped.
        failed.message.insert(failed.message.size() - 1, std::string(": ") + std::strerror(source.error()));
        return failed;
    }
    return std::nullopt;
}
