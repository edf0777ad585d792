// Bringing a database up to what a scan of a list of sources would make now, rescanning only the files
// that changed (the plan and the merge in xref/update_plan.h).
#pragma once

#include "xref/model.h"
#include "xref/scan_driver.h"
#include "xref/update_plan.h"

#include <string>
#include <vector>

// The files of `database` as an update plan reads them.
std::vector<StoredFile> storedFilesOf(const XrefDatabase& database);

// Scans the plan's names into `scanned` on `threads` threads (scanSourceFiles), so that an update can
// take the new records from it.
std::vector<ScanFailure> scanForUpdate(const UpdatePlan& plan, XrefDatabase& scanned, unsigned threads,
                                       const ScanOptions& options = {});

// Makes `database` (whose files the plan was made from) what a scan of the plan's names would make, taking
// the new records from `scanned` (filled by scanForUpdate). Entries of the database that go are
// finished, so nothing may point into them afterwards. Running out of memory throws std::bad_alloc.
void applyUpdate(XrefDatabase& database, const UpdatePlan& plan, XrefDatabase& scanned);
