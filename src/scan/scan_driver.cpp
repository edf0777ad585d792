// The scan driver: register, reset, open, scan, apply, total, close.
#include "scan/scan_driver.h"

#include "app/services.h"
#include "os/ordered_work.h"
#include "xref/model.h"

#include <algorithm>
#include <cerrno>
#include <vector>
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

// The database entries of a file's distinct names that are already recorded (null for the others), looked
// up ahead of the occurrences. The index probes of a large database miss the cache, so each name's index
// slot and then its entry are prefetched a few names before they are looked up.
void findRecordedNames(const FileScanRecord& record, XrefDatabase& database,
                       std::vector<TokenEntry*>& entries) {
    constexpr std::size_t slotDistance = 16;
    constexpr std::size_t entryDistance = 8;
    const auto& names = record.names;
    database.prepareIndex();
    entries.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i + slotDistance < names.size())
            __builtin_prefetch(database.slotAddress(names[i + slotDistance].hash));
        if (i + entryDistance < names.size()) database.prefetchEntry(names[i + entryDistance].hash);
        entries[i] = database.find(record.textOf(names[i]), names[i].hash);
        if (entries[i]) __builtin_prefetch(entries[i]->occurrences.end(), 1);
    }
}

} // namespace

void applyScanRecord(FileScanRecord& record, XrefDatabase& database) {
    SourceFileEntry* file = database.files->entry(database.fileCount - 1);
    // Kept from file to file for their capacity.
    static std::vector<TokenEntry*> entries;
    static std::vector<bool> isNew;
    findRecordedNames(record, database, entries);
    isNew.assign(entries.size(), false);
    std::uint64_t tokensBefore = scanTokenCount;
    std::uint64_t referencesBefore = scanReferenceCount;
    // Each name's occurrences go in at once: only the order within one identifier's references counts,
    // and new identifiers are still made in order of first occurrence. The file's names are distinct, so
    // a name found missing stays so until it is made.
    for (std::uint32_t n = 0; n < record.names.size(); ++n) {
        if (entries[n]) {
            database.addOccurrences(*entries[n], record.linesOf(n));
        } else {
            isNew[n] = true;
            entries[n] = database.addNewIdentifier(record.textOf(record.names[n]), record.names[n].hash,
                                                   record.linesOf(n));
        }
    }
    file->lineStarts.swap(record.lineStartTable);
    if (!scanProgress && !diagnosticMode) return;
    // The counts at each newline delivery, as recording the occurrences one by one would have shown them.
    const auto& names = record.names;
    std::uint64_t tokens = tokensBefore;
    std::uint32_t named = 0;
    for (const auto& lineStart : record.lineStarts) {
        for (; named < names.size() && names[named].firstOccurrence < lineStart.occurrencesBefore; ++named)
            tokens += isNew[named];
        if (scanProgress)
            scanProgress->showCounts(lineStart.line, tokens, referencesBefore + lineStart.occurrencesBefore);
        if (diagnosticMode) updateFreeHeap();
    }
}

std::optional<std::string> readSourceFile(const std::string& path, FileScanRecord& record) {
    // Its own stream: standard input stays untouched.
    record.lastWriteTime = 0;
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status;
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || S_ISDIR(status.st_mode))
        return fileError("Unable to open input file %s\n", path);
    // Line-start offsets are 32-bit.
    if (S_ISREG(status.st_mode) && status.st_size > static_cast<off_t>(FileByteSource::offsetLimit))
        return fileError("Input file %s is 4 GiB or larger and cannot be scanned\n", path);
    record.lastWriteTime = static_cast<std::int64_t>(status.st_mtim.tv_sec);
    FileByteSource source(file.get());
    recordScan(source, record);
    if (source.error() != 0) return fileError("Unable to read input file %s\n", path, source.error());
    return std::nullopt;
}

namespace {

// Steps taken for every file before it is read: register it, reset the counters, check the memory. A
// stamp of 0 takes the file's last-write time now; a file read ahead brings the one it was read with.
void beginSourceFile(std::string_view name, std::int64_t stamp) {
    currentFileList->insert(SourceFileEntry::create(name, stamp));
    ++currentDatabase->fileCount;

    scanTokenCount = 0;
    scanReferenceCount = 0;
    if (lastFreeHeap < scanHeapThreshold) outOfMemoryExit();
}

// Steps taken once the file was read into `record`, or failed with `error`. A file that cannot be read to
// its end adds nothing rather than part of itself.
bool endSourceFile(FileScanRecord& record, const std::optional<std::string>& error) {
    if (error) {
        errorBox(*error);
        return false;
    }
    try {
        applyScanRecord(record, *currentDatabase);
    } catch (const std::bad_alloc&) {
        outOfMemoryExit();
    }
    currentDatabase->totalLines += record.lineCount;
    currentDatabase->totalReferences += scanReferenceCount;
    updateFreeHeap();
    return true;
}

} // namespace

bool scanSourceFile(std::string_view name) {
    beginSourceFile(name, 0);
    // Kept from file to file for its capacity.
    static FileScanRecord record;
    std::optional<std::string> error;
    try {
        error = readSourceFile(std::string(name), record);
    } catch (const std::bad_alloc&) {
        outOfMemoryExit();
    }
    bool scanned = endSourceFile(record, error);
    // A browser shows the identifier list after every file.
    currentDatabase->commitScan();
    return scanned;
}

bool scanSourceFiles(const std::vector<std::string>& names, unsigned threads) {
    struct ReadFile {
        FileScanRecord record;
        std::optional<std::string> error;
        bool outOfMemory = false;
    };
    bool allScanned = true;
    forEachMadeInOrder<ReadFile>(
        names.size(), threads, 8 * std::size_t{std::max(threads, 1u)},
        [&](std::size_t i, ReadFile& file) {
            file.outOfMemory = false;
            try {
                file.error = readSourceFile(names[i], file.record);
            } catch (const std::bad_alloc&) {
                file.outOfMemory = true;
            }
        },
        [&](std::size_t i, ReadFile& file) {
            beginSourceFile(names[i], file.record.lastWriteTime);
            if (file.outOfMemory) outOfMemoryExit();
            allScanned = endSourceFile(file.record, file.error) && allScanned;
        });
    // Nothing reads the list in between, so new names are put in order once.
    currentDatabase->commitAll();
    return allScanned;
}
