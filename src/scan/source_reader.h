// Reading one source file from disk into a scan record.
#pragma once

#include "os/failure.h"
#include "scan/scan_record.h"

#include <optional>
#include <string>

enum class ScanFault {
    cannotOpen,    // the file cannot be opened, or is not a regular file
    tooLarge,      // 4 GiB or larger: line offsets are 32-bit
    readError,     // a read failed before the end of the file
    memoryReserve, // the free-memory figure is below the scan reserve: the program must end
};

struct ScanFailure : Failure {
    ScanFault fault = ScanFault::cannotOpen;
};

// Opens `path` on a stream of its own (standard input stays untouched) and scans it into `record`,
// stamping it with the file's last-write time. Touches nothing else, so several files may be read at
// once, each into its own record. Nothing on success; a file that fails adds nothing of itself.
std::optional<ScanFailure> readSourceFile(const std::string& path, FileScanRecord& record);
