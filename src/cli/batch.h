// Batch commands that build and query databases without a screen.
#pragma once

#include "os/free_memory.h"
#include "xref/model.h"
#include "xref/scan_driver.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// True when the command line asks for a batch command (--save, --update, -x DB --refs NAME, -x DB --defs
// NAME, -x DB --names PATTERN, --help, --version); every other command line starts the browser.
bool isBatchCommand(int argc, char** argv);

// One run of a batch command. It holds what the command built until it goes, so that a caller that ends
// the process right after the run may skip freeing a tree's millions of entries one by one.
class BatchCommand {
public:
    // Runs the command and returns the process's exit code: 0 success, 1 out of memory, 2 a source that
    // could not be scanned, a database that could not be written or read, or a failed write of the
    // listing; for --refs, 1 when the identifier is not in the database; for --defs also when it has no
    // definition or the database knows none; for --names, 1 when no name matched. Messages go to standard
    // error.
    int run(int argc, char** argv);

private:
    int save(int argc, char** argv);
    int update(int argc, char** argv);
    // Scans `names` into a new database held by this object, reporting each failure; the exit code when
    // the memory reserve ran out.
    std::optional<int> scan(const std::vector<std::string>& names, std::vector<ScanFailure>& failures);

    os::FreeMemoryGauge memory;
    std::unique_ptr<XrefDatabase> built;
    std::unique_ptr<XrefDatabase> updated;
};
