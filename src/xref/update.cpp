// The update plan, the merge of one identifier's references, and an update of a database in memory.
#include "xref/update.h"

#include "os/file_status.h"
#include "os/mapped_file.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <unordered_map>

namespace {

// The bytes of `path` from `offset` on hold no newline.
bool endsWithoutNewlineFrom(const std::string& path, std::uint64_t offset) {
    os::MappedFile file;
    if (file.open(path) != 0 || file.bytes().size() < offset) return false;
    auto tail = file.bytes().subspan(offset);
    return std::find(tail.begin(), tail.end(), '\n') == tail.end();
}

// The disk still holds what the stored file's records were made from (see UpdatePlan).
bool isUnchanged(const StoredFile& file, std::int64_t suspectFrom) {
    std::string path(file.name);
    auto state = os::fileState(path.c_str());
    return state && state->regular && state->readable && state->lastWriteTime == file.stamp &&
           file.stamp < suspectFrom && state->size >= file.linesEnd &&
           (state->size == file.linesEnd || endsWithoutNewlineFrom(path, file.linesEnd));
}

} // namespace

UpdatePlan::UpdatePlan(std::span<const StoredFile> stored, std::vector<std::string> names,
                       std::int64_t suspectFrom)
    : names_(std::move(names)) {
    // The stored files of each name in their order, and how many of them the new list has matched.
    struct Matches {
        std::vector<std::uint32_t> stored;
        std::size_t used = 0;
    };
    std::unordered_map<std::string_view, Matches> byName;
    byName.reserve(stored.size());
    for (std::uint32_t k = 0; k < stored.size(); ++k)
        byName[stored[k].name].stored.push_back(k);
    constexpr std::int64_t unmatched = -1;
    std::vector<std::int64_t> match(names_.size(), unmatched);
    for (std::uint32_t j = 0; j < names_.size(); ++j) {
        auto found = byName.find(names_[j]);
        if (found != byName.end() && found->second.used < found->second.stored.size())
            match[j] = found->second.stored[found->second.used++];
    }

    // A stat and an access check a file: a tree of tens of thousands is looked at on two threads.
    std::vector<char> unchanged(names_.size(), 0);
    auto check = [&](std::size_t from, std::size_t to) {
        for (std::size_t j = from; j < to; ++j)
            unchanged[j] =
                match[j] != unmatched && isUnchanged(stored[static_cast<std::size_t>(match[j])], suspectFrom);
    };
    {
        std::jthread firstHalf(check, 0, names_.size() / 2);
        check(names_.size() / 2, names_.size());
    }

    newIndexOfStored_.assign(stored.size(), -1);
    sourceOfNew_.reserve(names_.size());
    std::int64_t lastKept = -1;
    for (std::uint32_t j = 0; j < names_.size(); ++j) {
        if (unchanged[j]) {
            auto k = static_cast<std::uint32_t>(match[j]);
            ++counts_.kept;
            newIndexOfStored_[k] = j;
            sourceOfNew_.push_back({true, k});
            if (std::int64_t{k} < lastKept) reordered_ = true;
            lastKept = k;
            continue;
        }
        ++(match[j] == unmatched ? counts_.added : counts_.rescanned);
        sourceOfNew_.push_back({false, static_cast<std::uint32_t>(toScan_.size())});
        toScan_.push_back(names_[j]);
        newIndexOfScanned_.push_back(j);
    }
    counts_.dropped = stored.size() - counts_.kept - counts_.rescanned;
    keepsEveryPlace_ = names_.size() == stored.size();
    for (std::uint32_t j = 0; j < names_.size() && keepsEveryPlace_; ++j)
        keepsEveryPlace_ = match[j] == j;
}

bool ReferenceMerger::merge(std::span<const Reference> stored, const ValueCollection<Reference>* scanned) {
    bool changed = false;
    kept.clear();
    kept.reserve(stored.size());
    for (Reference r : stored) {
        std::uint32_t k = fileIndex(r);
        std::int64_t to = k < plan.storedCount() ? plan.newIndexOfStored(k) : -1;
        if (to < 0) {
            changed = true;
            continue;
        }
        changed = changed || to != k;
        kept.push_back(inFile(r, static_cast<std::uint32_t>(to)));
    }
    // Each file's references keep their order; only the files move.
    auto byFile = [](Reference a, Reference b) { return fileIndex(a) < fileIndex(b); };
    if (plan.reordered()) std::stable_sort(kept.begin(), kept.end(), byFile);
    merged.clear();
    if (!scanned || scanned->getCount() == 0) {
        merged.swap(kept);
        return changed;
    }
    // Both runs are in file order and no file is in both: a merge puts them in scan order.
    merged.reserve(kept.size() + scanned->getCount());
    auto next = kept.begin();
    scanned->forEach([&](Reference r) {
        Reference renumbered = inFile(r, plan.newIndexOfScanned(fileIndex(r)));
        for (; next != kept.end() && fileIndex(*next) < fileIndex(renumbered); ++next)
            merged.push_back(*next);
        merged.push_back(renumbered);
    });
    merged.insert(merged.end(), next, kept.end());
    return true;
}

std::vector<StoredFile> storedFilesOf(const XrefDatabase& database) {
    std::vector<StoredFile> files;
    files.reserve(database.fileCount());
    for (std::uint32_t k = 0; k < database.fileCount(); ++k) {
        const SourceFileEntry& file = *database.files.entry(k);
        std::uint64_t linesEnd = 0;
        file.lineStarts.forEachRun([&](std::span<const std::uint32_t> run) {
            for (std::uint32_t start : run)
                linesEnd = std::max<std::uint64_t>(linesEnd, start);
        });
        files.push_back({file.name, file.timeStamp, linesEnd});
    }
    return files;
}

std::vector<ScanFailure> scanForUpdate(const UpdatePlan& plan, XrefDatabase& scanned, unsigned threads,
                                       const ScanOptions& options) {
    return scanSourceFiles(scanned, plan.toScan(), threads, options);
}

void applyUpdate(XrefDatabase& database, const UpdatePlan& plan, XrefDatabase& scanned) {
    std::vector<SourceFileEntry*> files;
    files.reserve(plan.names().size());
    for (std::uint32_t j = 0; j < plan.names().size(); ++j) {
        UpdatePlan::Source source = plan.sourceOfNew(j);
        SourceFileEntry& from = *(source.kept ? database.files : scanned.files).entry(source.index);
        // Made anew, as a scan makes it: the reserved field of a stored file does not carry over.
        SourceFileEntry* entry = SourceFileEntry::create(database.pool(), from.name, from.timeStamp);
        entry->timeStamp = from.timeStamp;
        entry->lineStarts.swap(from.lineStarts);
        files.push_back(entry);
    }

    ReferenceMerger merger(plan);
    std::vector<Reference> stored;
    std::vector<TokenEntry*> identifiers;
    std::span<TokenEntry* const> before = database.identifiers();
    std::span<TokenEntry* const> found = scanned.identifiers();
    auto b = before.begin();
    auto f = found.begin();
    while (b != before.end() || f != found.end()) {
        int order = b == before.end() ? 1 : f == found.end() ? -1 : std::strcmp((*b)->name, (*f)->name);
        TokenEntry* entry = order <= 0 ? *b++ : nullptr;
        stored.clear();
        if (entry) entry->occurrences.forEach([&](Reference r) { stored.push_back(r); });
        bool changed = merger.merge(stored, order >= 0 ? &(*f++)->occurrences : nullptr);
        // A scan records no identifier without a reference.
        if (merger.result().empty()) continue;
        if (!entry) entry = TokenEntry::create(database.pool(), (*(f - 1))->name);
        if (changed) entry->occurrences.assign(merger.result());
        identifiers.push_back(entry);
    }
    database.replaceIdentifiers(std::move(identifiers));
    database.files.replace(std::move(files));
    database.totalLines += scanned.totalLines;
    database.totalReferences += scanned.totalReferences;
    // Kept records keep what they knew; scanned ones know their definitions.
    database.definitionsKnown = database.definitionsKnown || plan.counts().kept == 0;
}
