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

// What a database held before a file was recorded into it.
struct DatabaseTotals {
    std::uint64_t lines = 0;
    std::uint64_t identifiers = 0;
    std::uint64_t references = 0;
};

// A file of a scan once it is done, as the observer hears of it.
class ScannedFile {
public:
    std::string_view name;
    std::size_t position = 0;                // among the names of the scan, from 0
    const ScanFailure* failure = nullptr;    // set when the file could not be read: nothing of it was recorded
    ScanCounts counts;                       // the whole file's
    DatabaseTotals before;                   // the database's just before the file was recorded

    // Calls f(counts) at every newline delivery of the file, in order, with the counts that recording the
    // occurrences one by one would have reached there. Nothing for a file that failed.
    template <class F> void forEachNewLine(F&& f) const {
        if (!record) return;
        const auto& names = record->names;
        ScanCounts running;
        std::uint32_t named = 0;
        for (const auto& lineStart : record->lineStarts) {
            for (; named < names.size() && names[named].firstOccurrence < lineStart.occurrencesBefore; ++named)
                running.tokens += (*newNames)[named];
            running.line = lineStart.line;
            running.references = lineStart.occurrencesBefore;
            f(running);
        }
    }

    const FileScanRecord* record = nullptr;
    const std::vector<bool>* newNames = nullptr; // per name of the record: new to the database
};

// Told of every file of a scan once it is done, in the given order; the screen's progress display is one.
class ScanObserver {
public:
    virtual ~ScanObserver() = default;
    // Answering false stops the scan there: the next file is not registered, and files read ahead of it
    // are dropped.
    virtual bool fileDone(const ScannedFile& file) = 0;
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
// failure, which is then the last one returned, or where the observer asks to stop.
std::vector<ScanFailure> scanSourceFiles(XrefDatabase& database, const std::vector<std::string>& names,
                                         unsigned threads, const ScanOptions& options = {});

// Applies scan records to a database whose last file is the one scanned (added with no line starts):
// its occurrences and its line-start table, which the file entry takes over. Keeps its lookup space from
// file to file. Adds nothing to the totals.
class ScanRecordApplier {
public:
    ScanCounts apply(FileScanRecord& record, XrefDatabase& database);
    // Per name of the record applied last, in its order: whether it was new to the database.
    const std::vector<bool>& newNames() const { return isNew; }

private:
    void findRecordedNames(const FileScanRecord& record, XrefDatabase& database);

    std::vector<TokenEntry*> entries;
    std::vector<bool> isNew;
};
