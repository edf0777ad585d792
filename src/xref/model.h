// The cross-reference model: identifiers with their references, source files with their line starts.
#pragma once

#include "app/services.h"
#include "tv/collections.h"
#include "xref/string_pool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iosfwd>
#include <span>
#include <string_view>
#include <vector>

// A place in the sources: file index (position in the database's SourceFileList) in the high 32 bits,
// line counted from 0 in the low 32.
using Reference = std::uint64_t;
constexpr Reference makeReference(std::uint32_t fileIndex, std::uint32_t line) {
    return (Reference{fileIndex} << 32) | line;
}
constexpr std::uint32_t fileIndex(Reference r) {
    return static_cast<std::uint32_t>(r >> 32);
}
constexpr std::uint32_t line(Reference r) {
    return static_cast<std::uint32_t>(r);
}

// The references of one identifier, in recording order: a growable array held in an entry that lives
// in a pool (only the array belongs to the collection). Growth is geometric, so appends stay O(1)
// amortised. References are stored in 32 bits (file index and line below 65536 each, as nearly all
// are) until one does not fit; the array then widens to 64 bits. That halves the biggest part of a
// large database. Up to two narrow references are kept in place of the array's pointer: most names of a
// large tree are used once or twice, and each would otherwise cost an allocation of its own.
template <class Value> class ValueCollection;
template <> class ValueCollection<Reference> {
public:
    ValueCollection() = default;
    ~ValueCollection() { release(); }
    ValueCollection(const ValueCollection&) = delete;
    ValueCollection& operator=(const ValueCollection&) = delete;

    std::uint32_t getCount() const { return count; }
    Reference at(std::uint32_t index) const {
        return wide ? wideValues()[index] : widen(narrowValues()[index]);
    }

    // The values in order, for range-for.
    class Range {
    public:
        class Iterator {
        public:
            Reference operator*() const { return owner->at(index); }
            Iterator& operator++() {
                ++index;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return index != other.index; }
            const ValueCollection* owner;
            std::uint32_t index;
        };
        Iterator begin() const { return {owner, 0}; }
        Iterator end() const { return {owner, owner->count}; }
        std::size_t size() const { return owner->count; }
        const ValueCollection* owner;
    };
    Range values() const { return {this}; }
    // Calls f(value) for each value in order, without a width test per value.
    template <class F> void forEach(F&& f) const {
        if (wide) {
            for (std::uint32_t i = 0; i < count; ++i)
                f(wideValues()[i]);
        } else {
            for (std::uint32_t i = 0; i < count; ++i)
                f(widen(narrowValues()[i]));
        }
    }

    // Appends; returns the value's position.
    std::uint32_t insert(Reference value) {
        makeRoom(!fitsNarrow(value), 1);
        if (wide)
            wideValues()[count] = value;
        else
            narrowValues()[count] = narrow(value);
        return count++;
    }
    // Where the values begin (for a prefetch).
    const void* data() const {
        return wide ? static_cast<const void*>(wideValues()) : static_cast<const void*>(narrowValues());
    }
    // Where the next value will be stored (for a prefetch).
    const void* end() const {
        return wide ? static_cast<const void*>(wideValues() + count)
                    : static_cast<const void*>(narrowValues() + count);
    }
    // Appends a reference to each of `lines` of file `file`, in order.
    void append(std::uint32_t file, std::span<const std::uint32_t> lines);
    // Replaces the content with `source` in one block (the loader's way in).
    void assign(std::span<const Reference> source);

private:
    static constexpr std::uint32_t inPlaceCapacity = 2;
    static bool fitsNarrow(Reference r) { return fileIndex(r) <= 0xFFFF && line(r) <= 0xFFFF; }
    static std::uint32_t narrow(Reference r) { return fileIndex(r) << 16 | line(r); }
    static Reference widen(std::uint32_t v) { return makeReference(v >> 16, v & 0xFFFF); }

    const std::uint32_t* narrowValues() const {
        return inPlace ? storage.values : static_cast<const std::uint32_t*>(storage.array);
    }
    std::uint32_t* narrowValues() {
        return inPlace ? storage.values : static_cast<std::uint32_t*>(storage.array);
    }
    const Reference* wideValues() const { return static_cast<const Reference*>(storage.array); }
    Reference* wideValues() { return static_cast<Reference*>(storage.array); }
    // Makes room for `more` values, first widening every value when `needWide`.
    void makeRoom(bool needWide, std::size_t more);
    // Back to empty and narrow, with nothing allocated.
    void release();

    union {
        void* array;
        std::uint32_t values[inPlaceCapacity];
    } storage{nullptr};
    std::uint32_t count = 0;
    std::uint32_t limit = 0;
    bool wide = false;
    bool inPlace = false;
};

// The byte offsets at which a source file's lines begin, filled by insertion at a line position. A gap
// buffer: the gap stays where the last insertion happened, and the scan inserts at or just after that
// place, so each insertion costs O(1) amortised even though it lands in the middle of the table.
class LineStartTable {
public:
    LineStartTable() = default;
    ~LineStartTable() { std::free(items); }
    LineStartTable(const LineStartTable&) = delete;
    LineStartTable& operator=(const LineStartTable&) = delete;

    std::uint32_t getCount() const { return capacity - gapLength(); }
    std::uint32_t at(std::uint32_t index) const {
        return items[index < gapStart ? index : index + gapLength()];
    }
    // Inserts at `index` (0..count); the values there and after move up one place.
    void atInsert(std::uint32_t index, std::uint32_t offset);
    // Makes room for `more` insertions without growing (a scan knows a file's count before it inserts).
    void reserveMore(std::uint32_t more);
    void swap(LineStartTable& other) noexcept {
        std::swap(items, other.items);
        std::swap(capacity, other.capacity);
        std::swap(gapStart, other.gapStart);
        std::swap(gapEnd, other.gapEnd);
    }
    // All values in order, handed to `sink` in at most two runs.
    template <class Sink> void forEachRun(Sink&& sink) const {
        if (gapStart > 0) sink(std::span<const std::uint32_t>(items, gapStart));
        if (gapEnd < capacity) sink(std::span<const std::uint32_t>(items + gapEnd, capacity - gapEnd));
    }
    std::vector<std::uint32_t> toVector() const;
    // Replaces the content with `source` (the loader's way in).
    void assign(std::span<const std::uint32_t> source);

private:
    std::uint32_t gapLength() const { return gapEnd - gapStart; }
    void moveGapTo(std::uint32_t index);
    void grow();
    void resize(std::uint32_t newCapacity);

    std::uint32_t* items = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t gapStart = 0;
    std::uint32_t gapEnd = 0;
};

// The common base of identifiers and source files: a name carved from the database's pool. Entries live
// in the pool; finishing one (its destructor) releases only the arrays it owns.
class NamedEntry {
public:
    virtual ~NamedEntry() = default;
    // The entry's references, or null for an entry that has none (a source file).
    virtual ValueCollection<Reference>* references() { return nullptr; }

    const char* name = nullptr;
};

// One distinct identifier and every place where it was recorded, in recording order.
class TokenEntry : public NamedEntry {
public:
    ValueCollection<Reference>* references() override { return &occurrences; }

    // Carved from `pool`, with its name copied there and no references yet.
    static TokenEntry* create(StringPool& pool, std::string_view name);
    // Carved from `pool` for the loader, name unset and no references.
    static TokenEntry* createForLoad(StringPool& pool);

    ValueCollection<Reference> occurrences;
};

// One source file of a database.
class SourceFileEntry : public NamedEntry {
public:
    std::int64_t timeStamp = 0;     // seconds since 1970; 0 when the file could not be stat'ed
    const char* baseName = nullptr; // points into name: after the last '/', '\' or ':'
    LineStartTable lineStarts;
    std::uint32_t reserved = 0; // kept and stored, never interpreted

    // True when the file on disk was written after timeStamp; false when it cannot be stat'ed.
    bool isNewerOnDisk() const;
    // Records the offset at which line `line` + 1 begins, inserting at position `line`.
    void addLineStart(std::uint32_t line, std::uint32_t offset) { lineStarts.atInsert(line, offset); }

    // Carved from currentPool. A stamp of 0 takes the file's current last-write time (0 when it has none).
    static SourceFileEntry* create(std::string_view path, std::int64_t stamp);
};

// Base name of a path: the part after its last '/', '\' or ':'.
const char* baseNameOf(const char* path);

// The source files of a database in the order they were added; finishing one releases its line starts.
class SourceFileList : public TNSCollection {
public:
    SourceFileList() : TNSCollection(10, 10) {}
    ~SourceFileList() override { shutDown(); }
    SourceFileEntry* entry(ccIndex index) const { return static_cast<SourceFileEntry*>(at(index)); }

protected:
    void freeItem(void* item) override;
};

// One database: its identifiers as a string collection of TokenEntry pointers in unsigned byte order of
// their names (no duplicates), its source files, totals and own pool.
//
// Scanning records through addOccurrence, which finds a name through a hash index in O(1); names new to
// the database wait aside until commitScan() brings them into sorted order. A merge costs the size of the
// whole collection, so commitScan merges only once the waiting names are a sizeable share of it; every
// read through the collection interface (getCount, at, search, indexOf, forEach...) merges first, so a
// reader always sees every identifier in order.
class XrefDatabase : public TStringCollection {
public:
    explicit XrefDatabase(ccIndex aLimit = 50, ccIndex aDelta = 500);
    ~XrefDatabase() override;

    // Points currentPool and currentFileList at this database.
    void makeCurrent();
    // Records one occurrence of `name` at `line` in the file added last (file index fileCount - 1).
    // Returns the entry, so that later occurrences of the same name in the file can skip the lookup.
    TokenEntry* addOccurrence(std::string_view name, std::uint32_t line);
    // Records one more occurrence of an identifier already in this database, in the file added last;
    // addOccurrences records several, at `lines` in order.
    void addOccurrence(TokenEntry& entry, std::uint32_t line) { addOccurrences(entry, std::span(&line, 1)); }
    void addOccurrences(TokenEntry& entry, std::span<const std::uint32_t> lines);
    // The recording steps of addOccurrence taken apart, for a caller that holds the name's identifierHash
    // and looks up many names at once: prepareIndex() before the first find; find() is the lookup (null
    // for a name not recorded yet), addNewIdentifier() the recording of such a name with its occurrences
    // at `lines` (at least one). prefetchEntry() starts loading what a find() for `hash` will read;
    // slotAddress() what the index probe reads first.
    void prepareIndex();
    TokenEntry* find(std::string_view name, std::uint64_t hash) const;
    TokenEntry* addNewIdentifier(std::string_view name, std::uint64_t hash,
                                 std::span<const std::uint32_t> lines);
    const void* slotAddress(std::uint64_t hash) const {
        return slots.empty() ? nullptr : &slots[hash & (slots.size() - 1)];
    }
    void prefetchEntry(std::uint64_t hash) const;
    // Ends a file's scan: merges waiting identifiers when that is due (see above).
    void commitScan();
    // Merges every waiting identifier now.
    void commitAll();
    // Identifiers including those not yet merged.
    std::size_t identifierCount() const { return static_cast<std::size_t>(count) + pending.size(); }

    TokenEntry* entry(ccIndex index) const { return static_cast<TokenEntry*>(at(index)); }
    StringPool& pool() { return pool_; }
    // Appends an entry that sorts after every present one (the loader's way in); no check is made.
    void appendLoaded(TokenEntry* entry);

    const void* keyOf(const void* item) const override;
    void shutDown() override;

    // The database file (database_file.cpp). save writes the compact layout when the database fits it
    // and the wide one otherwise; it returns true when every write succeeded. load fills this empty,
    // current database from either layout; on a damaged file it shows the failed check's message and
    // returns false, keeping what it read before the damage.
    bool save(std::ostream& out) const;
    bool load(std::istream& in);
    bool load(std::span<const std::uint8_t> bytes);

    std::uint64_t totalLines = 0;
    std::uint64_t totalReferences = 0;
    SourceFileList* files;
    std::uint32_t fileCount = 0;

protected:
    void freeItem(void* item) override;
    void prepareRead() const override;

private:
    void indexEntry(TokenEntry* entry, std::uint64_t hash);
    void rebuildIndex();

    StringPool pool_;
    // Identifiers recorded since the last merge, in recording order.
    std::vector<TokenEntry*> pending;
    // Open-addressing hash index over every entry (merged or waiting); built on first use. A slot keeps
    // the whole hash beside the entry, so a probe reads a name only when the hashes agree and growing the
    // index never touches the names.
    struct Slot {
        TokenEntry* entry = nullptr;
        std::uint64_t hash = 0;
    };
    std::vector<Slot> slots;
    std::size_t indexed = 0;
};

// The database that new entries belong to and against which file indexes are resolved.
extern StringPool* currentPool;
extern SourceFileList* currentFileList;
extern XrefDatabase* currentDatabase;

// Per-file scan counters: identifiers new to the database, and all occurrences recorded.
extern std::uint64_t scanTokenCount;
extern std::uint64_t scanReferenceCount;

inline void XrefDatabase::addOccurrences(TokenEntry& entry, std::span<const std::uint32_t> lines) {
    scanReferenceCount += lines.size();
    entry.occurrences.append(fileCount - 1, lines);
}
