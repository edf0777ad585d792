// The scan driver: adds one source file to the current database.
#pragma once

#include "scan/scan_record.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class XrefDatabase;

// Registers `name` (kept exactly as given) as a new source file of currentDatabase, scans it and records
// every identifier outside comments and every line start. True when the file was scanned; false, after
// an error box, when it cannot be opened or read or is 4 GiB or larger; the registered entry stays either
// way. Ends the program through outOfMemoryExit when lastFreeHeap is below 7500 or memory runs out.
bool scanSourceFile(std::string_view name);

// Scans `names` into currentDatabase exactly as scanSourceFile on each in turn would (same database, same
// messages in the same order), on `threads` threads in all: the calling thread records the files in turn,
// and they all read and scan files ahead of the one being recorded. True when every file was scanned.
bool scanSourceFiles(const std::vector<std::string>& names, unsigned threads);

// Opens `path` and scans it into `record`: nothing on success, else the text for the error box. Touches
// no program-wide state, so several files may be read at once, each into its own record, and then
// registered and applied in their given order.
std::optional<std::string> readSourceFile(const std::string& path, FileScanRecord& record);

// Applies a file's record to `database`, whose last file must be the one scanned (added with no line
// starts): its occurrences and its line-start table, which the file entry takes over. Progress counts and
// (in diagnostic mode) the free-memory figure are refreshed for every newline delivery, with the counts
// that recording the occurrences in hook order would have reached there. Adds nothing to the totals.
void applyScanRecord(FileScanRecord& record, XrefDatabase& database);
