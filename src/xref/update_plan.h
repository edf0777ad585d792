// Which files an update keeps and which it scans, and the references of one identifier that come out.
#pragma once

#include "xref/model.h"

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A source file as the database holds it.
struct StoredFile {
    std::string_view name;
    std::int64_t stamp = 0;
    // Where the last line that the scan ended with a newline ends (the largest line start); 0 for none.
    std::uint64_t linesEnd = 0;
};

// How many files of the new list fared how.
struct UpdateCounts {
    std::uint64_t rescanned = 0; // in the database, changed on disk since
    std::uint64_t added = 0;     // not in the database
    std::uint64_t dropped = 0;   // in the database, no longer in the list
    std::uint64_t kept = 0;      // unchanged: their references and line starts are reused
};

// Which stored file each name of the new list keeps, and which names are scanned. A name is matched with
// a stored file of the same name (the nth time it appears with the nth such file). A matched file is kept
// when the disk still holds what was scanned, as far as the database can tell: a readable regular file
// whose last-write time equals the stamp and whose size agrees with its line starts (the database keeps
// no size): its lines end where they ended and the bytes after the last line end hold no newline. A
// file whose scan failed has no line starts, so it is kept only when it is empty. Whole seconds cannot
// show an edit made in the second of the scan, so a stamp from `suspectFrom` on (the moment the stored
// records were made, or later) counts as changed.
class UpdatePlan {
public:
    // A `suspectFrom` that keeps no stored file: for a database without definition marks, whose records
    // must all be made again.
    static constexpr std::int64_t rescanEverything = std::numeric_limits<std::int64_t>::min();
    // The `suspectFrom` of a database whose records were made at `recordsMadeAt`, with or without its
    // definition marks.
    static constexpr std::int64_t suspectFromFor(std::int64_t recordsMadeAt, bool definitionsKnown) {
        return definitionsKnown ? recordsMadeAt : rescanEverything;
    }

    UpdatePlan(std::span<const StoredFile> stored, std::vector<std::string> names, std::int64_t suspectFrom);

    // The new list, in its order.
    const std::vector<std::string>& names() const { return names_; }
    std::uint32_t storedCount() const { return static_cast<std::uint32_t>(newIndexOfStored_.size()); }
    // Position in the new list of stored file `k`, or -1 when its references go (dropped or rescanned).
    std::int64_t newIndexOfStored(std::uint32_t k) const { return newIndexOfStored_[k]; }
    // Where new file `j` comes from: the stored file it keeps, or its position in toScan().
    struct Source {
        bool kept;
        std::uint32_t index;
    };
    Source sourceOfNew(std::uint32_t j) const { return sourceOfNew_[j]; }
    // The names to scan, in the order of the new list, and the position of each in that list.
    const std::vector<std::string>& toScan() const { return toScan_; }
    std::uint32_t newIndexOfScanned(std::uint32_t i) const { return newIndexOfScanned_[i]; }

    const UpdateCounts& counts() const { return counts_; }
    // The kept files stand in another order than in the database: every reference list is sorted anew.
    bool reordered() const { return reordered_; }
    // The new list is the stored one, every file kept in place.
    bool changesNothing() const { return toScan_.empty() && counts_.dropped == 0 && !reordered_; }
    // The new list names the stored files in their order, each kept or rescanned where it was: every
    // file keeps its index.
    bool keepsEveryPlace() const { return keepsEveryPlace_; }

private:
    std::vector<std::string> names_;
    std::vector<std::int64_t> newIndexOfStored_;
    std::vector<Source> sourceOfNew_;
    std::vector<std::string> toScan_;
    std::vector<std::uint32_t> newIndexOfScanned_;
    UpdateCounts counts_;
    bool reordered_ = false;
    bool keepsEveryPlace_ = false;
};

// The references of one identifier after an update, in the order a scan of the new list records them:
// file by file in list order, each file's in the order they were scanned.
class ReferenceMerger {
public:
    explicit ReferenceMerger(const UpdatePlan& plan) : plan(plan) {}

    // Merges the identifier's stored references whose files are kept (renumbered) with those the
    // rescans found (`scanned`, numbered by position in toScan(); null when none). Answers false when
    // the result is `stored` exactly, so that the caller may keep it as it is.
    bool merge(std::span<const Reference> stored, const ValueCollection<Reference>* scanned);
    const std::vector<Reference>& result() const { return merged; }

private:
    const UpdatePlan& plan;
    std::vector<Reference> kept;
    std::vector<Reference> merged;
};
