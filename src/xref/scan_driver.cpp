// The scan driver: register, check the reserve, read, apply, total.
#include "xref/scan_driver.h"

#include "os/ordered_work.h"
#include "xref/memory_reserves.h"
#include "xref/model.h"

#include <algorithm>
#include <new>

void ScanRecordApplier::findRecordedNames(const FileScanRecord& record, XrefDatabase& database) {
    // The index probes of a large database miss the cache, so each name's index slot and then its entry are
    // prefetched a few names before they are looked up.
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

ScanCounts ScanRecordApplier::apply(FileScanRecord& record, XrefDatabase& database) {
    SourceFileEntry* file = database.files.entry(database.fileCount() - 1);
    findRecordedNames(record, database);
    isNew.assign(entries.size(), false);
    ScanCounts counts;
    // Each name's occurrences go in at once: only the order within one identifier's references counts,
    // and new identifiers are still made in order of first occurrence. The file's names are distinct, so
    // a name found missing stays so until it is made. Names come in the order of their groups, so one
    // cursor walks the definitions beside them.
    auto definition = record.groupedDefinitions.begin();
    for (std::uint32_t n = 0; n < record.names.size(); ++n) {
        std::uint32_t before = 0;
        if (entries[n]) {
            before = entries[n]->occurrences.getCount();
            database.addOccurrences(*entries[n], record.linesOf(n));
        } else {
            isNew[n] = true;
            ++counts.tokens;
            entries[n] = database.addNewIdentifier(record.textOf(record.names[n]), record.names[n].hash,
                                                   record.linesOf(n));
        }
        for (; definition != record.groupedDefinitions.end() && *definition < record.groupStarts[n + 1];
             ++definition)
            entries[n]->occurrences.markDefinition(before + *definition - record.groupStarts[n]);
    }
    counts.references = record.occurrences.size();
    counts.line = record.lineCount;
    file->lineStarts.swap(record.lineStartTable);
    return counts;
}

namespace {

// Steps taken for every file before it is read: register it, check the memory. A stamp of 0 takes the
// file's last-write time now; a file read ahead brings the one it was read with.
std::optional<ScanFailure> beginSourceFile(XrefDatabase& database, std::string_view name, std::int64_t stamp,
                                           const ScanOptions& options) {
    database.addFile(name, stamp);
    if (options.memory && options.memory->figure() < scanReserve) {
        ScanFailure failure;
        failure.fault = ScanFault::memoryReserve;
        failure.message = "Out of memory";
        failure.path = std::string(name);
        return failure;
    }
    return std::nullopt;
}

DatabaseTotals totalsOf(const XrefDatabase& database) {
    return {database.totalLines, database.identifierCount(), database.totalReferences};
}

// Steps taken once the file was read into `record`: apply it and add its counts to the totals. Answers
// whether the observer lets the scan go on.
bool endSourceFile(XrefDatabase& database, std::string_view name, std::size_t position, FileScanRecord& record,
                   ScanRecordApplier& applier, const ScanOptions& options) {
    ScannedFile done;
    done.before = totalsOf(database);
    done.counts = applier.apply(record, database);
    database.totalLines += done.counts.line;
    database.totalReferences += done.counts.references;
    if (options.memory) options.memory->refresh();
    if (!options.observer) return true;
    done.name = name;
    done.position = position;
    done.record = &record;
    done.newNames = &applier.newNames();
    return options.observer->fileDone(done);
}

// Tells the observer of a file that could not be read; answers whether it lets the scan go on.
bool failSourceFile(const XrefDatabase& database, std::string_view name, std::size_t position,
                    const ScanFailure& failure, const ScanOptions& options) {
    if (!options.observer) return true;
    ScannedFile done;
    done.name = name;
    done.position = position;
    done.failure = &failure;
    done.before = totalsOf(database);
    return options.observer->fileDone(done);
}

} // namespace

std::optional<ScanFailure> scanSourceFile(XrefDatabase& database, std::string_view name,
                                          const ScanOptions& options) {
    if (auto failure = beginSourceFile(database, name, 0, options)) return failure;
    FileScanRecord record;
    if (auto failure = readSourceFile(std::string(name), record)) {
        failSourceFile(database, name, 0, *failure, options);
        return failure;
    }
    ScanRecordApplier applier;
    endSourceFile(database, name, 0, record, applier, options);
    // Scanned file by file, the list merges its waiting names once they are a sizeable share of it.
    database.commitScan();
    return std::nullopt;
}

std::vector<ScanFailure> scanSourceFiles(XrefDatabase& database, const std::vector<std::string>& names,
                                         unsigned threads, const ScanOptions& options) {
    struct ReadFile {
        FileScanRecord record;
        std::optional<ScanFailure> failure;
        bool outOfMemory = false;
    };
    std::vector<ScanFailure> failures;
    ScanRecordApplier applier;
    // Files read ahead of a reserve failure or of a stop are dropped unread; the exception stops the other
    // threads.
    struct Stop {};
    try {
        forEachMadeInOrder<ReadFile>(
            names.size(), threads, 8 * std::size_t{std::max(threads, 1u)},
            [&](std::size_t i, ReadFile& file) {
                file.outOfMemory = false;
                try {
                    file.failure = readSourceFile(names[i], file.record);
                } catch (const std::bad_alloc&) {
                    file.outOfMemory = true;
                }
            },
            [&](std::size_t i, ReadFile& file) {
                if (auto failure = beginSourceFile(database, names[i], file.record.lastWriteTime, options)) {
                    failures.push_back(std::move(*failure));
                    throw Stop{};
                }
                if (file.outOfMemory) throw std::bad_alloc();
                bool goOn;
                if (file.failure) {
                    failures.push_back(std::move(*file.failure));
                    goOn = failSourceFile(database, names[i], i, failures.back(), options);
                } else {
                    goOn = endSourceFile(database, names[i], i, file.record, applier, options);
                }
                if (!goOn) throw Stop{};
            });
    } catch (const Stop&) {
    }
    // New names are put in order once, here; a screen that redraws the list meanwhile merges them itself.
    database.commitAll();
    return failures;
}
