// Database files on disk: writing with a safe replace, loading, and looking up one identifier.
#pragma once

#include "os/failure.h"
#include "os/free_memory.h"
#include "xref/listing.h"
#include "xref/load_failure.h"
#include "xref/model.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Told how a load advances; the screen's progress dialog and its warnings are one.
class LoadObserver {
public:
    virtual ~LoadObserver() = default;
    // Between records, at steps of at least ten points; 100 is never reported.
    virtual void percentRead(int /*percent*/) {}
    // A source file on disk is newer than the stamp stored for it; the load goes on.
    virtual void newerSourceFile(const SourceFileEntry& /*file*/) {}
    // Asked between records, every few records; false stops the load with LoadFault::stopped.
    virtual bool keepLoading() { return true; }
};

struct LoadOptions {
    LoadObserver* observer = nullptr;
    // Refreshed every few records and checked against loadReserve; unchecked when null.
    os::FreeMemoryGauge* memory = nullptr;
    // loadDatabaseFile maps a file in the wide layout and reads its file records only: each identifier is
    // read when it is first wanted (XrefDatabase::openStored), and damage found then is told through
    // XrefDatabase::takeLateFailure. Percentages are those of the file records.
    bool readInPlace = false;
};

// The two centred lines that warn of a source file newer than its database.
std::string newerFileWarning(const SourceFileEntry& file);

// Reads a database in either layout into the empty `database`. On a damaged file answers the failed
// check, keeping what was read before the damage. `definitionsKnown` tells afterwards whether the file
// carried definition marks. Running out of memory throws std::bad_alloc.
std::optional<LoadFailure> readDatabase(XrefDatabase& database, std::istream& in,
                                        const LoadOptions& options = {});
std::optional<LoadFailure> readDatabase(XrefDatabase& database, std::span<const std::uint8_t> bytes,
                                        const LoadOptions& options = {});
// As readDatabase, from the file at `path`, which may also be a pipe (read to its end first); failures
// name it. Anything else that is not a regular file fails to open, without waiting on it.
std::optional<LoadFailure> loadDatabaseFile(XrefDatabase& database, const std::string& path,
                                            const LoadOptions& options = {});

// Where a test makes the nth write of database bytes fail (1 = the first); 0 fails none.
struct WriteFaults {
    int failAt = 0;
};

// Writes the compact layout when the database fits it and the wide one otherwise; true when every write
// succeeded.
bool writeDatabase(const XrefDatabase& database, std::ostream& out, WriteFaults faults = {});

// True when `path` is a regular file that begins with the header of either layout.
bool isDatabaseFile(const std::string& path);

// Writes the database to a temporary file beside `path` and renames it over `path` only when every
// write succeeded (os::replaceFile: a link's target is written, a file that may not be written refused).
// On any failure answers "Unable to Save the file" with the cause and leaves `path` as it was.
std::optional<Failure> saveDatabaseFile(const XrefDatabase& database, const std::string& path,
                                        WriteFaults faults = {});

// The references of one identifier, read from a database file through its offset table without
// reading the whole file.
struct IdentifierLookup {
    // Set when the file could not be opened or is damaged.
    std::optional<LoadFailure> failure;
    // The references in stored order, definitions marked; none when the name is not in the database.
    std::optional<std::vector<ReferencePlace>> places;
    // False when the file carries no definition marks (an older build or another program wrote it).
    bool definitionsKnown = false;
};
IdentifierLookup findIdentifier(const std::string& path, std::string_view name);

// Passes the names of the identifiers of the database file at `path` that keep() accepts to each(), in
// list order, reading only the token records' names: shares of them are read on `threads` threads, where
// keep() runs; each() runs on the calling thread. Answers the failed check of a damaged file (each() has
// then seen the kept names before the damage). Running out of memory throws std::bad_alloc.
std::optional<LoadFailure> forEachIdentifierName(const std::string& path, unsigned threads,
                                                 const std::function<bool(std::string_view)>& keep,
                                                 const std::function<void(std::string_view)>& each);

// True when the database fits the compact layout (every count, file index and line up to 65535,
// stamps in 32 bits, offsets in 32 bits).
bool fitsCompactLayout(const XrefDatabase& database);
