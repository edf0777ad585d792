// Identifiers, source files and their references: recording, ordering and teardown.
#include "xref/model.h"

#include "os/file_status.h"
#include "scan/name_hash.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Larger than the 2048 bytes a 16-bit heap could spare: the pool refreshes the free-memory figure for
// every block it takes, and a kernel-sized database would otherwise take some 40,000 blocks.
constexpr std::size_t databasePoolBlockSize = 64 * 1024;

bool nameBefore(const TokenEntry* a, const TokenEntry* b) {
    return std::strcmp(a->name, b->name) < 0;
}

// Eight bytes of a name from `from` on as a big-endian number, zeros after its end (the caller knows
// the name is at least `from` bytes long): comparing such numbers compares those bytes of two names in
// unsigned byte order.
std::uint64_t orderWord(const char* name, int from) {
    std::uint64_t word = 0;
    for (int i = 0; i < 8 && name[from + i] != '\0'; ++i)
        word |= std::uint64_t{static_cast<unsigned char>(name[from + i])} << (56 - 8 * i);
    return word;
}

// Waiting names are put in order in chunks of this many as they come.
constexpr std::size_t runChunk = 1 << 14;

} // namespace

// A name's first sixteen bytes beside its entry. Nearly every comparison of a sort is decided by the keys
// alone; equal keys of two distinct names mean both are longer than sixteen bytes.
struct XrefDatabase::OrderKey {
    std::uint64_t high;
    std::uint64_t low;
    TokenEntry* entry;

    static OrderKey of(TokenEntry* entry) {
        std::uint64_t high = orderWord(entry->name, 0);
        return {high, (high & 0xFF) == 0 ? 0 : orderWord(entry->name, 8), entry};
    }
    friend bool operator<(const OrderKey& a, const OrderKey& b) {
        if (a.high != b.high) return a.high < b.high;
        if (a.low != b.low) return a.low < b.low;
        // A name that ends inside its key equals the other (a sort may compare an entry with itself).
        if ((a.low & 0xFF) == 0) return false;
        return std::strcmp(a.entry->name + 16, b.entry->name + 16) < 0;
    }
};

void ValueCollection<Reference>::makeRoom(bool needWide, std::size_t more) {
    std::uint64_t needed = std::uint64_t{count} + more;
    if (needed > UINT32_MAX) throw std::bad_alloc();
    bool toWide = wide || needWide;
    if (toWide == wide && needed <= limit) return;
    if (!toWide && limit == 0 && needed <= inPlaceCapacity) {
        inPlace = true;
        limit = inPlaceCapacity;
        return;
    }
    std::uint64_t newLimit = limit;
    if (needed > limit) {
        std::uint64_t grown = std::uint64_t{limit} + std::max(limit / 2, 4u);
        newLimit = std::min<std::uint64_t>(std::max(needed, grown), UINT32_MAX);
    }
    std::size_t size = toWide ? sizeof(Reference) : sizeof(std::uint32_t);
    void* moved;
    if (toWide == wide && !inPlace) {
        moved = std::realloc(storage.array, size * newLimit);
        if (moved == nullptr) throw std::bad_alloc();
    } else {
        moved = std::malloc(size * newLimit);
        if (moved == nullptr) throw std::bad_alloc();
        if (toWide != wide) {
            for (std::uint32_t i = 0; i < count; ++i)
                static_cast<Reference*>(moved)[i] = widen(narrowValues()[i]);
        } else {
            std::memcpy(moved, narrowValues(), sizeof(std::uint32_t) * count);
        }
        if (!inPlace) std::free(storage.array);
    }
    storage.array = moved;
    inPlace = false;
    limit = static_cast<std::uint32_t>(newLimit);
    wide = toWide;
}

void ValueCollection<Reference>::release() {
    if (!inPlace) std::free(storage.array);
    storage.array = nullptr;
    inPlace = false;
    count = limit = 0;
    wide = false;
}

void ValueCollection<Reference>::append(std::uint32_t file, std::span<const std::uint32_t> lines) {
    std::uint32_t highest = 0;
    for (std::uint32_t l : lines)
        highest = std::max(highest, l);
    makeRoom(!fitsNarrow(makeReference(file, highest)), lines.size());
    if (wide) {
        Reference* out = wideValues() + count;
        for (std::uint32_t l : lines)
            *out++ = makeReference(file, l);
    } else {
        std::uint32_t* out = narrowValues() + count;
        for (std::uint32_t l : lines)
            *out++ = narrow(makeReference(file, l));
    }
    count += static_cast<std::uint32_t>(lines.size());
}

void ValueCollection<Reference>::assign(std::span<const Reference> source) {
    release();
    makeRoom(!std::all_of(source.begin(), source.end(), fitsNarrow), source.size());
    for (Reference r : source)
        insert(r);
}

TokenEntry* TokenEntry::create(StringPool& pool, std::string_view name) {
    auto* entry = pool.make<TokenEntry>();
    entry->name = pool.copyString(name);
    return entry;
}

TokenEntry* TokenEntry::createForLoad(StringPool& pool) {
    return pool.make<TokenEntry>();
}

const char* baseNameOf(const char* path) {
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
    return base;
}

SourceFileEntry* SourceFileEntry::create(StringPool& pool, std::string_view path, std::int64_t stamp) {
    auto* entry = pool.make<SourceFileEntry>();
    entry->name = pool.copyString(path);
    entry->baseName = baseNameOf(entry->name);
    entry->timeStamp = stamp != 0 ? stamp : os::lastWriteTime(entry->name).value_or(0);
    return entry;
}

bool SourceFileEntry::isNewerOnDisk() const {
    auto onDisk = os::lastWriteTime(name);
    return onDisk && *onDisk > timeStamp;
}

SourceFileList::~SourceFileList() {
    for (SourceFileEntry* entry : entries)
        entry->~SourceFileEntry();
}

void SourceFileList::replace(std::vector<SourceFileEntry*> replacement) {
    std::vector<SourceFileEntry*> kept = replacement;
    std::sort(kept.begin(), kept.end());
    for (SourceFileEntry* entry : entries)
        if (!std::binary_search(kept.begin(), kept.end(), entry)) entry->~SourceFileEntry();
    entries = std::move(replacement);
}

XrefDatabase::XrefDatabase() : pool_(databasePoolBlockSize) {
    unreadable.name = "";
}

XrefDatabase::~XrefDatabase() {
    for (auto* list : {&sorted, &pending, &cutOff})
        for (TokenEntry* entry : *list)
            if (entry != nullptr) entry->~TokenEntry();
}

SourceFileEntry* XrefDatabase::addFile(std::string_view path, std::int64_t stamp) {
    // Each entry takes far more than the 16 GiB that this many would need before the limit.
    if (files.count() >= fileIndexLimit) throw std::bad_alloc();
    SourceFileEntry* file = SourceFileEntry::create(pool_, path, stamp);
    files.add(file);
    return file;
}

std::optional<std::string_view> XrefDatabase::nameAt(std::uint32_t index) const {
    mergeBeforeRead();
    if (sorted[index] != nullptr) return sorted[index]->name;
    auto inFile = stored->nameAt(index);
    if (!inFile) const_cast<XrefDatabase*>(this)->followStored();
    return inFile;
}

void XrefDatabase::replaceIdentifiers(std::vector<TokenEntry*> entries) {
    // Every identifier merged and read from a stored file first, so that `sorted` holds them all.
    identifiers();
    // Both lists are in name order, so one walk finds the entries left out.
    auto next = entries.begin();
    for (TokenEntry* entry : sorted) {
        while (next != entries.end() && nameBefore(*next, entry))
            ++next;
        if (next == entries.end() || *next != entry) entry->~TokenEntry();
    }
    sorted = std::move(entries);
    // The index is built again from the new entries on its next use.
    slots.clear();
    indexed = 0;
}

bool XrefDatabase::search(std::string_view name, std::uint32_t& index) const {
    mergeBeforeRead();
    // Names not read yet are compared where they lie. Damage met on the way ends the identifiers before
    // it; every name below `low` is still known to sort before `name`.
    auto nameOf = [&](std::size_t i) { return nameAt(static_cast<std::uint32_t>(i)); };
    std::size_t low = 0;
    std::size_t high = sorted.size();
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        auto probe = nameOf(middle);
        if (!probe) {
            high = std::min(high, sorted.size());
            low = std::min(low, high);
        } else if (*probe < name) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    std::optional<std::string_view> found;
    if (low < sorted.size()) found = nameOf(low);
    index = static_cast<std::uint32_t>(std::min(low, sorted.size()));
    return found && *found == name;
}

void XrefDatabase::openStored(std::unique_ptr<StoredIdentifiers> source) {
    stored = std::move(source);
    sorted.assign(stored->count(), nullptr);
}

std::optional<LoadFailure> XrefDatabase::takeLateFailure() {
    if (stored) followStored();
    return std::exchange(lateFailure, std::nullopt);
}

TokenEntry* XrefDatabase::readStored(std::uint32_t index) {
    if (!stored || index >= sorted.size()) return &unreadable;
    TokenEntry* entry = stored->read(index, pool_);
    followStored();
    if (entry == nullptr) return &unreadable;
    sorted[index] = entry;
    return entry;
}

void XrefDatabase::followStored() {
    if (auto failure = stored->takeFailure(); failure && !lateFailure) lateFailure = std::move(failure);
    if (stored->count() >= sorted.size()) return;
    for (std::size_t i = stored->count(); i < sorted.size(); ++i)
        if (sorted[i] != nullptr) cutOff.push_back(sorted[i]);
    sorted.resize(stored->count());
}

void XrefDatabase::readAllStored() {
    if (!stored) return;
    for (std::uint32_t k = 0; k < files.count(); ++k)
        files.entry(k)->lineStarts.settle();
    for (std::uint32_t i = 0; i < sorted.size(); ++i)
        if (sorted[i] == nullptr) readStored(i);
    followStored();
    stored.reset();
}

TokenEntry* XrefDatabase::find(std::string_view name, std::uint64_t hash) const {
    if (slots.empty()) return nullptr;
    std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        if (slot.entry == nullptr) return nullptr;
        if (slot.hash == hash && std::strncmp(slot.entry->name, name.data(), name.size()) == 0 &&
            slot.entry->name[name.size()] == '\0')
            return slot.entry;
    }
}

void XrefDatabase::indexEntry(TokenEntry* entry, std::uint64_t hash) {
    if ((indexed + 1) * 4 > slots.size() * 3) {
        // Kept at most three quarters full: probes stay short (the whole hash is compared first) and a
        // tree of millions of names does not need an index twice its size.
        std::vector<Slot> old(std::max<std::size_t>(slots.size() * 2, 1024));
        old.swap(slots);
        indexed = 0;
        for (const Slot& slot : old)
            if (slot.entry != nullptr) indexEntry(slot.entry, slot.hash);
    }
    std::size_t mask = slots.size() - 1;
    std::size_t i = hash & mask;
    while (slots[i].entry != nullptr)
        i = (i + 1) & mask;
    slots[i] = {entry, hash};
    ++indexed;
}

void XrefDatabase::rebuildIndex() {
    slots.clear();
    indexed = 0;
    auto add = [this](TokenEntry* entry) {
        std::string_view name = entry->name;
        indexEntry(entry, identifierHash(name));
    };
    for (TokenEntry* entry : sorted)
        add(entry);
    for (TokenEntry* entry : pending)
        add(entry);
}

void XrefDatabase::prepareIndex() {
    readAllStored();
    // Entries placed by the loader or through the plain collection interface are not indexed yet.
    if (indexed != identifierCount()) rebuildIndex();
}

void XrefDatabase::prefetchEntry(std::uint64_t hash) const {
    if (slots.empty()) return;
    const Slot& home = slots[hash & (slots.size() - 1)];
    if (home.hash == hash) __builtin_prefetch(home.entry);
}

TokenEntry* XrefDatabase::addOccurrence(std::string_view name, std::uint32_t line, bool definition) {
    prepareIndex();
    std::uint64_t hash = identifierHash(name);
    TokenEntry* entry = find(name, hash);
    if (entry)
        addOccurrences(*entry, std::span(&line, 1));
    else
        entry = addNewIdentifier(name, hash, std::span(&line, 1));
    if (definition) entry->occurrences.markDefinition(entry->occurrences.getCount() - 1);
    return entry;
}

TokenEntry* XrefDatabase::addNewIdentifier(std::string_view name, std::uint64_t hash,
                                           std::span<const std::uint32_t> lines) {
    TokenEntry* entry = TokenEntry::create(pool_, name);
    addOccurrences(*entry, lines);
    pending.push_back(entry);
    indexEntry(entry, hash);
    if (pending.size() - keyed >= runChunk) sortWaitingIntoRun();
    return entry;
}

void XrefDatabase::commitScan() {
    // A merge moves every item, so waiting names are merged once they are an eighth of the collection:
    // a whole tree then costs a logarithmic number of merges, not one per file.
    if (pending.size() * 8 >= sorted.size()) commitAll();
}

void XrefDatabase::sortWaitingIntoRun() {
    std::vector<OrderKey> run;
    run.reserve(pending.size() - keyed);
    for (std::size_t i = keyed; i < pending.size(); ++i)
        run.push_back(OrderKey::of(pending[i]));
    std::sort(run.begin(), run.end());
    keyed = pending.size();
    runs.push_back(std::move(run));
    // Runs of a size are joined at once, like the digits of a binary counter: each name moves a
    // logarithmic number of times, and a merge finds a few runs of falling sizes to join.
    while (runs.size() >= 2 && runs[runs.size() - 2].size() == runs.back().size())
        joinLastRuns();
}

void XrefDatabase::joinLastRuns() {
    const std::vector<OrderKey>& a = runs[runs.size() - 2];
    const std::vector<OrderKey>& b = runs.back();
    std::vector<OrderKey> joined(a.size() + b.size());
    std::merge(a.begin(), a.end(), b.begin(), b.end(), joined.begin());
    runs.pop_back();
    runs.back() = std::move(joined);
}

void XrefDatabase::commitAll() {
    if (pending.empty()) return;
    // The waiting names in order: the last ones sorted, then the runs joined from the smallest up.
    if (keyed < pending.size()) sortWaitingIntoRun();
    while (runs.size() >= 2)
        joinLastRuns();
    for (std::size_t i = 0; i < pending.size(); ++i)
        pending[i] = runs.front()[i].entry;
    runs.clear();
    keyed = 0;

    std::size_t waiting = pending.size();
    std::size_t unmoved = sorted.size();
    sorted.resize(unmoved + waiting);
    // Merged from the back: each waiting name finds its place by binary search and the entries after it
    // move up as one block, so every entry moves once and only the waiting names are compared. A browser
    // that reloads its list after every file thus pays a block move per file, not a comparison per
    // identifier.
    for (std::size_t j = waiting; j-- > 0;) {
        TokenEntry* next = pending[j];
        auto at = static_cast<std::size_t>(
            std::upper_bound(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(unmoved), next, nameBefore) -
            sorted.begin());
        std::memmove(sorted.data() + at + j + 1, sorted.data() + at, (unmoved - at) * sizeof(TokenEntry*));
        sorted[at + j] = next;
        unmoved = at;
    }
    pending.clear();
}
