// The scan driver: adds source files to a database, reading them ahead on several threads and recording
// them in their given order.
#pragma once

#include "os/free_memory.h"
#include "scan/scan_record.h"
#include "scan/source_reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TokenEntry;
class XrefDatabase;

// The running counts of the file being recorded.
struct ScanCounts {
    std::uint64_t line = 0;       // newlines delivered before the current one
    std::uint64_t tokens = 0;     // occurrences that made an identifier new to the database
    std::uint64_t references = 0; // occurrences recorded
};

// Told how the file being recorded advances; the screen's progress dialog is one.
class ScanObserver {
public:
    virtual ~ScanObserver() = default;
    // At every newline delivery, with the counts that recording the occurrences one by one would have
    // reached there, and the database they go into (whose totals do not hold this file yet).
    virtual void lineScanned(const ScanCounts& file, const XrefDatabase& database) = 0;
};

struct ScanOptions {
    ScanObserver* observer = nullptr;
    // Checked against scanReserve before each file and refreshed after it; unchecked when null.
    os::FreeMemoryGauge* memory = nullptr;
};

// Registers `name` (kept exactly as given) as a new source file of `database`, scans it and records every
// identifier outside comments and every line start. The registered entry stays whether or not the file
// could be read; a file that fails adds nothing of itself. A memoryReserve failure means the program must
// end. Running out of memory throws std::bad_alloc.
std::optional<ScanFailure> scanSourceFile(XrefDatabase& database, std::string_view name,
                                          const ScanOptions& options = {});

// Scans `names` into `database` exactly as scanSourceFile on each in turn would (same database, same
// failures in the same order), on `threads` threads in all: the calling thread records the files in
// turn, and they all read and scan files ahead of the one being recorded. Stops after a memoryReserve
// failure, which is then the last one returned.
std::vector<ScanFailure> scanSourceFiles(XrefDatabase& database, const std::vector<std::string>& names,
                                         unsigned threads, const ScanOptions& options = {});

// Applies scan records to a database whose last file is the one scanned (added with no line starts):
// its occurrences and its line-start table, which the file entry takes over. Keeps its lookup space from
// file to file. Adds nothing to the totals.
class ScanRecordApplier {
public:
    ScanCounts apply(FileScanRecord& record, XrefDatabase& database, ScanObserver* observer);

private:
    void findRecordedNames(const FileScanRecord& record, XrefDatabase& database);

    std::vector<TokenEntry*> entries;
    std::vector<bool> isNew;
};
