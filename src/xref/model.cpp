// Identifiers, source files and their references: recording, ordering and teardown.
#include "xref/model.h"

#include "os/file_status.h"
#include "xref/name_hash.h"

#include <algorithm>
#include <cstring>
#include <thread>

StringPool* currentPool = nullptr;
SourceFileList* currentFileList = nullptr;
XrefDatabase* currentDatabase = nullptr;
std::uint64_t scanTokenCount = 0;
std::uint64_t scanReferenceCount = 0;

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

// A name's first sixteen bytes beside its entry. Nearly every comparison of a sort is decided by the
// keys alone; equal keys of two distinct names mean both are longer than sixteen bytes.
struct OrderKey {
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

// Sorts distinct entries by name: a large set in two halves, each on a thread of its own, then merged.
void sortByName(std::vector<TokenEntry*>& entries) {
    std::vector<OrderKey> keys(entries.size());
    auto sortRange = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            keys[i] = OrderKey::of(entries[i]);
        std::sort(keys.begin() + static_cast<std::ptrdiff_t>(begin),
                  keys.begin() + static_cast<std::ptrdiff_t>(end));
    };
    std::size_t half = entries.size() < (1 << 17) ? entries.size() : entries.size() / 2;
    if (half == entries.size()) {
        sortRange(0, half);
    } else {
        std::jthread lowerHalf(sortRange, 0, half);
        sortRange(half, entries.size());
    }
    std::size_t a = 0;
    std::size_t b = half;
    for (TokenEntry*& out : entries)
        out = (b == keys.size() || (a < half && !(keys[b] < keys[a]))) ? keys[a++].entry : keys[b++].entry;
}

} // namespace

void LineStartTable::moveGapTo(std::uint32_t index) {
    // The usual move is one place (each newline is delivered more than once), done value by value.
    while (index < gapStart && gapStart - index <= 4)
        items[--gapEnd] = items[--gapStart];
    while (index > gapStart && index - gapStart <= 4)
        items[gapStart++] = items[gapEnd++];
    if (index < gapStart) {
        std::uint32_t n = gapStart - index;
        std::memmove(items + gapEnd - n, items + index, sizeof(std::uint32_t) * n);
        gapStart -= n;
        gapEnd -= n;
    } else if (index > gapStart) {
        std::uint32_t n = index - gapStart;
        std::memmove(items + gapStart, items + gapEnd, sizeof(std::uint32_t) * n);
        gapStart += n;
        gapEnd += n;
    }
}

void LineStartTable::grow() {
    std::uint64_t wanted = std::uint64_t{capacity} + std::max<std::uint32_t>(150, capacity / 2);
    if (wanted > UINT32_MAX) outOfMemoryExit();
    resize(static_cast<std::uint32_t>(wanted));
}

void LineStartTable::reserveMore(std::uint32_t more) {
    std::uint64_t wanted = std::uint64_t{getCount()} + more;
    if (wanted > UINT32_MAX) outOfMemoryExit();
    if (wanted > capacity) resize(static_cast<std::uint32_t>(wanted));
}

void LineStartTable::resize(std::uint32_t newCapacity) {
    auto* grown = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) * newCapacity));
    if (grown == nullptr) outOfMemoryExit();
    std::uint32_t tail = capacity - gapEnd;
    if (gapStart > 0) std::memcpy(grown, items, sizeof(std::uint32_t) * gapStart);
    if (tail > 0) std::memcpy(grown + newCapacity - tail, items + gapEnd, sizeof(std::uint32_t) * tail);
    std::free(items);
    items = grown;
    capacity = newCapacity;
    gapEnd = newCapacity - tail;
}

void LineStartTable::atInsert(std::uint32_t index, std::uint32_t offset) {
    // A position past the end appends rather than write outside the table.
    index = std::min(index, getCount());
    if (gapStart == gapEnd) grow();
    moveGapTo(index);
    items[gapStart++] = offset;
}

std::vector<std::uint32_t> LineStartTable::toVector() const {
    std::vector<std::uint32_t> out;
    out.reserve(getCount());
    forEachRun([&](std::span<const std::uint32_t> run) { out.insert(out.end(), run.begin(), run.end()); });
    return out;
}

void LineStartTable::assign(std::span<const std::uint32_t> source) {
    std::free(items);
    items = nullptr;
    capacity = gapStart = gapEnd = 0;
    if (source.empty()) return;
    items = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) * source.size()));
    if (items == nullptr) outOfMemoryExit();
    std::memcpy(items, source.data(), sizeof(std::uint32_t) * source.size());
    capacity = gapStart = gapEnd = static_cast<std::uint32_t>(source.size());
}

void ValueCollection<Reference>::makeRoom(bool needWide, std::size_t more) {
    std::uint64_t needed = std::uint64_t{count} + more;
    if (needed > UINT32_MAX) outOfMemoryExit();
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
        if (moved == nullptr) outOfMemoryExit();
    } else {
        moved = std::malloc(size * newLimit);
        if (moved == nullptr) outOfMemoryExit();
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

SourceFileEntry* SourceFileEntry::create(std::string_view path, std::int64_t stamp) {
    auto* entry = currentPool->make<SourceFileEntry>();
    entry->name = currentPool->copyString(path);
    entry->baseName = baseNameOf(entry->name);
    entry->timeStamp = stamp != 0 ? stamp : os::lastWriteTime(entry->name).value_or(0);
    return entry;
}

bool SourceFileEntry::isNewerOnDisk() const {
    auto onDisk = os::lastWriteTime(name);
    return onDisk && *onDisk > timeStamp;
}

void SourceFileList::freeItem(void* item) {
    static_cast<SourceFileEntry*>(item)->~SourceFileEntry();
}

XrefDatabase::XrefDatabase(ccIndex aLimit, ccIndex aDelta)
    : TStringCollection(aLimit, aDelta), files(new SourceFileList), pool_(databasePoolBlockSize) {
    makeCurrent();
}

XrefDatabase::~XrefDatabase() {
    shutDown();
    files->shutDown();
    delete files;
    if (currentPool == &pool_) currentPool = nullptr;
    if (currentFileList == files) currentFileList = nullptr;
    if (currentDatabase == this) currentDatabase = nullptr;
}

void XrefDatabase::makeCurrent() {
    currentPool = &pool_;
    currentFileList = files;
}

const void* XrefDatabase::keyOf(const void* item) const {
    return static_cast<const TokenEntry*>(item)->name;
}

void XrefDatabase::freeItem(void* item) {
    static_cast<TokenEntry*>(item)->~TokenEntry();
}

void XrefDatabase::shutDown() {
    for (TokenEntry* entry : pending)
        entry->~TokenEntry();
    pending.clear();
    slots.clear();
    indexed = 0;
    TStringCollection::shutDown();
}

void XrefDatabase::prepareRead() const {
    // Reads see every identifier; the merge changes only where the items lie, not what the database holds.
    if (!pending.empty()) const_cast<XrefDatabase*>(this)->commitAll();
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
    for (ccIndex i = 0; i < count; ++i)
        add(static_cast<TokenEntry*>(items[i]));
    for (TokenEntry* entry : pending)
        add(entry);
}

void XrefDatabase::prepareIndex() {
    // Entries placed by the loader or through the plain collection interface are not indexed yet.
    if (indexed != identifierCount()) rebuildIndex();
}

void XrefDatabase::prefetchEntry(std::uint64_t hash) const {
    if (slots.empty()) return;
    const Slot& home = slots[hash & (slots.size() - 1)];
    if (home.hash == hash) __builtin_prefetch(home.entry);
}

TokenEntry* XrefDatabase::addOccurrence(std::string_view name, std::uint32_t line) {
    prepareIndex();
    std::uint64_t hash = identifierHash(name);
    if (TokenEntry* entry = find(name, hash)) {
        addOccurrence(*entry, line);
        return entry;
    }
    return addNewIdentifier(name, hash, std::span(&line, 1));
}

TokenEntry* XrefDatabase::addNewIdentifier(std::string_view name, std::uint64_t hash,
                                           std::span<const std::uint32_t> lines) {
    ++scanTokenCount;
    TokenEntry* entry = TokenEntry::create(pool_, name);
    addOccurrences(*entry, lines);
    pending.push_back(entry);
    indexEntry(entry, hash);
    return entry;
}

void XrefDatabase::commitScan() {
    // A merge moves every item, so waiting names are merged once they are an eighth of the collection:
    // a whole tree then costs a logarithmic number of merges, not one per file.
    if (pending.size() * 8 >= static_cast<std::size_t>(count)) commitAll();
}

void XrefDatabase::commitAll() {
    if (pending.empty()) return;
    sortByName(pending);
    auto waiting = static_cast<ccIndex>(pending.size());
    if (count + waiting > limit) setLimit(std::max<ccIndex>(count + waiting, limit + limit / 2));
    // Merged from the back: each waiting name finds its place by binary search and the items after it move
    // up as one block, so every item moves once and only the waiting names are compared. A browser that
    // reloads its list after every file thus pays a block move per file, not a comparison per identifier.
    auto waitingBefore = [](const TokenEntry* name, void* item) {
        return nameBefore(name, static_cast<const TokenEntry*>(item));
    };
    ccIndex unmoved = count;
    for (ccIndex j = waiting - 1; j >= 0; --j) {
        TokenEntry* next = pending[static_cast<std::size_t>(j)];
        ccIndex at = static_cast<ccIndex>(std::upper_bound(items, items + unmoved, next, waitingBefore) - items);
        std::memmove(items + at + j + 1, items + at, static_cast<std::size_t>(unmoved - at) * sizeof(void*));
        items[at + j] = next;
        unmoved = at;
    }
    count += waiting;
    pending.clear();
}

void XrefDatabase::appendLoaded(TokenEntry* entry) {
    if (count == limit) setLimit(std::max<ccIndex>(limit + limit / 2, limit + delta));
    items[count++] = entry;
}
