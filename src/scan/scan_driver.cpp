// The scan driver: register, reset, open, scan, apply, total, close.
#include "scan/scan_driver.h"

#include "app/services.h"
#include "xref/model.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::int64_t scanHeapThreshold = 7500;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::string fileError(const char* format, const std::string& path, int error = 0) {
    std::string text = format;
    text.replace(text.find("%s"), 2, path);
    if (error != 0) text.insert(text.size() - 1, std::string(": ") + std::strerror(error));
    return text;
}

} // namespace

void applyScanRecord(const FileScanRecord& record, XrefDatabase& database) {
    SourceFileEntry* file = database.files->entry(database.fileCount - 1);
    std::size_t applied = 0;
    auto applyOccurrencesBefore = [&](std::size_t end) {
        for (; applied < end; ++applied) {
            const auto& occurrence = record.occurrences[applied];
            database.addOccurrence(record.nameOf(occurrence), occurrence.line);
        }
    };
    for (const auto& lineStart : record.lineStarts) {
        applyOccurrencesBefore(lineStart.occurrencesBefore);
        if (scanProgress) scanProgress->showCounts(lineStart.line, scanTokenCount, scanReferenceCount);
        file->addLineStart(lineStart.line, lineStart.offset);
        if (diagnosticMode) updateFreeHeap();
    }
    applyOccurrencesBefore(record.occurrences.size());
}

std::optional<std::string> readSourceFile(const std::string& path, FileScanRecord& record) {
    // Its own stream: standard input stays untouched.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status;
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || S_ISDIR(status.st_mode))
        return fileError("Unable to open input file %s\n", path);
    // Line-start offsets are 32-bit.
    if (S_ISREG(status.st_mode) && status.st_size > static_cast<off_t>(FileByteSource::offsetLimit))
        return fileError("Input file %s is 4 GiB or larger and cannot be scanned\n", path);
    ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    FileByteSource source(file.get());
    recordScan(source, record);
    if (source.error() != 0) return fileError("Unable to read input file %s\n", path, source.error());
    return std::nullopt;
}

bool scanSourceFile(std::string_view name) {
    currentFileList->insert(SourceFileEntry::create(name, 0));
    ++currentDatabase->fileCount;

    scanTokenCount = 0;
    scanReferenceCount = 0;
    if (lastFreeHeap < scanHeapThreshold) outOfMemoryExit();

    try {
        // Kept from file to file for its capacity.
        static FileScanRecord record;
        // A file that cannot be read to its end adds nothing rather than part of itself.
        if (auto error = readSourceFile(std::string(name), record)) {
            errorBox(*error);
            return false;
        }
        applyScanRecord(record, *currentDatabase);
        currentDatabase->totalLines += record.lineCount;
        currentDatabase->totalReferences += scanReferenceCount;
    } catch (const std::bad_alloc&) {
        outOfMemoryExit();
    }
    currentDatabase->commitScan();
    updateFreeHeap();
    return true;
}
