// Database files on disk: writing with a safe replace, loading, and looking up one identifier.
#pragma once

#include "os/failure.h"
#include "os/file_replacement.h"
#include "os/free_memory.h"
#include "xref/listing.h"
#include "xref/load_failure.h"
#include "xref/model.h"
#include "xref/update_plan.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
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

// A database file held in memory for an update: its layout, and its file records read and checked as a
// load reads them. The token records are read by a DatabaseRewrite.
class StoredDatabaseFile {
public:
    // Reads the fixed part and the file records of `bytes`, which must outlive this object.
    std::optional<LoadFailure> open(std::span<const std::uint8_t> bytes);

    bool isWide() const { return wide; }
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    const std::vector<StoredFile>& files() const { return files_; }
    // The bytes are what a save of their contents writes: the wide layout is the writer's choice (the
    // counts are beyond the compact layout) and no file record has its reserved field set.
    bool isAsSaved() const;
    // The file carries definition marks. Its records are of no use to an update without them: the update
    // rescans every file (UpdatePlan's rescanEverything).
    bool definitionsKnown() const { return definitionsKnown_; }

private:
    friend class DatabaseRewrite;
    // A file record's place in the bytes.
    struct FileRecord {
        std::uint64_t begin;
        std::uint64_t end;
        std::uint32_t reserved;
    };

    std::span<const std::uint8_t> bytes_;
    bool wide = false;
    std::uint64_t tokenCount = 0;
    std::vector<std::string> names;
    std::vector<StoredFile> files_;
    std::vector<FileRecord> records;
    std::uint64_t filesEnd = 0; // where the token records begin
    bool definitionsKnown_ = false;
    std::uint64_t definitionsAt = 0; // wide only: where the definition section begins
};

// Rewrites a stored database of the wide layout as an update plan makes it: token and file records that
// stay as they are are copied, the others encoded anew with the records of the files scanned for the
// update, each with its definition marks. Reads the token records twice, on every core: once to decide,
// once to write.
class DatabaseRewrite {
public:
    DatabaseRewrite(const StoredDatabaseFile& stored, const UpdatePlan& plan, const XrefDatabase& scanned);
    ~DatabaseRewrite();

    // Reads every token record, checked as a load checks them, and decides what becomes of it; the
    // failure of the check that found damage.
    std::optional<LoadFailure> prepare();
    // The result has so few identifiers and files that it may fit the compact layout: an update in memory
    // is to write it.
    bool mayFitCompact() const;
    // Writes the updated database in the wide layout (after prepare()); true when every write succeeded.
    bool write(std::ostream& out, WriteFaults faults = {}) const;
    // After prepare(): the update leaves every token record as stored and changes only file records that
    // keep their size (a file touched, say, whose scan gives what it gave): writing patches() into the
    // stored file gives the bytes of write().
    bool patchesSuffice() const;
    const std::vector<os::FilePatch>& patches() const;

private:
    struct Walk;
    std::unique_ptr<Walk> walk;
};

// As saveDatabaseFile, for the result of a rewrite.
std::optional<Failure> saveDatabaseFile(const DatabaseRewrite& rewrite, const std::string& path,
                                        WriteFaults faults = {});
// Writes a rewrite whose patches suffice into the stored file at `path` in place (os::patchFile), when it
// is still the file `expected` identifies. A crash leaves some rescanned files with their former records,
// which a later update rescans. Answers "Unable to Save the file" with the cause.
std::optional<Failure> patchDatabaseFile(const DatabaseRewrite& rewrite, const std::string& path,
                                         const os::FileIdentity& expected);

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
