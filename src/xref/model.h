// The cross-reference model: identifiers with their references, source files with their line starts.
#pragma once

#include "scan/line_start_table.h"
#include "xref/load_failure.h"
#include "xref/string_pool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// A place in the sources: the definition mark in the top bit (set where the occurrence defines the
// identifier), file index (position in the database's SourceFileList) in the other 31 high bits, line
// counted from 0 in the low 32.
using Reference = std::uint64_t;
// File indexes stay below this: the bit above them is the mark.
constexpr std::uint32_t fileIndexLimit = 0x80000000u;
constexpr Reference definitionMark = Reference{1} << 63;
constexpr Reference makeReference(std::uint32_t fileIndex, std::uint32_t line) {
    return (Reference{fileIndex} << 32) | line;
}
constexpr std::uint32_t fileIndex(Reference r) {
    return static_cast<std::uint32_t>(r >> 32) & (fileIndexLimit - 1);
}
constexpr std::uint32_t line(Reference r) {
    return static_cast<std::uint32_t>(r);
}
constexpr bool isDefinition(Reference r) {
    return (r & definitionMark) != 0;
}
// `r` in file `file`, its line and mark kept.
constexpr Reference inFile(Reference r, std::uint32_t file) {
    return makeReference(file, line(r)) | (r & definitionMark);
}

// The references of one identifier, in recording order: a growable array held in an entry that lives
// in a pool (only the array belongs to the collection). Growth is geometric, so appends stay O(1)
// amortised. References are stored in 32 bits (file index below 65536 in the high half, the mark and a
// line below 32768 in the low half, as nearly all are) until one does not fit; the array then widens to
// 64 bits. That halves the biggest part of a large database. Up to two narrow references are kept in
// place of the array's pointer: most names of a large tree are used once or twice, and each would
// otherwise cost an allocation of its own.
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
    // Calls f(index) for each value marked as a definition, in order, testing the stored values as they lie.
    template <class F> void forEachDefinition(F&& f) const {
        if (wide) {
            for (std::uint32_t i = 0; i < count; ++i)
                if (wideValues()[i] & definitionMark) f(i);
        } else {
            for (std::uint32_t i = 0; i < count; ++i)
                if (narrowValues()[i] & narrowMark) f(i);
        }
    }
    // Marks the value at `index` as a definition.
    void markDefinition(std::uint32_t index) {
        if (wide)
            wideValues()[index] |= definitionMark;
        else
            narrowValues()[index] |= narrowMark;
    }
    // Replaces the content with `source` in one block (the loader's way in).
    void assign(std::span<const Reference> source);

private:
    static constexpr std::uint32_t inPlaceCapacity = 2;
    static constexpr std::uint32_t narrowMark = 0x8000;
    static bool fitsNarrow(Reference r) { return fileIndex(r) <= 0xFFFF && line(r) < narrowMark; }
    static std::uint32_t narrow(Reference r) {
        return fileIndex(r) << 16 | line(r) | (isDefinition(r) ? narrowMark : 0);
    }
    static Reference widen(std::uint32_t v) {
        return makeReference(v >> 16, v & (narrowMark - 1)) | ((v & narrowMark) ? definitionMark : 0);
    }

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

    // Carved from `pool`. A stamp of 0 takes the file's current last-write time (0 when it has none).
    static SourceFileEntry* create(StringPool& pool, std::string_view path, std::int64_t stamp);
};

// Base name of a path: the part after its last '/', '\' or ':'.
const char* baseNameOf(const char* path);

// The source files of a database in the order they were added. The entries live in the database's pool;
// the list finishes them (their line starts) when it goes.
class SourceFileList {
public:
    SourceFileList() = default;
    ~SourceFileList();
    SourceFileList(const SourceFileList&) = delete;
    SourceFileList& operator=(const SourceFileList&) = delete;

    std::uint32_t count() const { return static_cast<std::uint32_t>(entries.size()); }
    SourceFileEntry* entry(std::uint32_t index) const { return entries[index]; }
    // The entry at `index`, or null when there is none (a reference of a damaged database).
    const SourceFileEntry* find(std::uint32_t index) const { return index < count() ? entries[index] : nullptr; }
    void add(SourceFileEntry* entry) { entries.push_back(entry); }
    void reserve(std::size_t n) { entries.reserve(n); }
    // Makes `entries` (from the same pool) the list; the entries left out are finished.
    void replace(std::vector<SourceFileEntry*> replacement);

private:
    std::vector<SourceFileEntry*> entries;
};

// The identifiers of a database file read where the file lies, one record when it is wanted (the wide
// layout's offset table leads to each). Reading a damaged record ends the identifiers before it, as a
// load of the whole file would have: count() shrinks, and takeFailure() answers the check that failed.
class StoredIdentifiers {
public:
    virtual ~StoredIdentifiers() = default;
    virtual std::uint32_t count() const = 0;
    // Identifier `index` (below count()) carved from `pool`; null when its record is damaged.
    virtual TokenEntry* read(std::uint32_t index, StringPool& pool) = 0;
    // The name of identifier `index` (below count()) where it lies, without reading its references;
    // nothing when its record is damaged.
    virtual std::optional<std::string_view> nameAt(std::uint32_t index) = 0;
    // The failure of the first damage found since the last call, if any.
    virtual std::optional<LoadFailure> takeFailure() = 0;
};

// One database: its identifiers in unsigned byte order of their names (no duplicates), its source files,
// totals and own pool. Nothing outside it is touched: several databases may live side by side.
//
// Scanning records through addOccurrence, which finds a name through a hash index in O(1); names new to
// the database wait aside until commitScan() brings them into sorted order. A merge costs the size of the
// whole list, so commitScan merges only once the waiting names are a sizeable share of it; every read
// by position or by name (entry, search, identifiers) merges first, so a reader always sees every
// identifier in order. Running out of memory throws std::bad_alloc.
//
// A database opened in place (openStored) reads an identifier's record the first time entry() asks for
// it, and search() compares names where they lie; whatever needs every identifier (identifiers(), the
// index of a scan) reads the rest, and the files' line starts, first and lets the stored file go. Damage
// found that way ends the identifiers before the damaged record and is told once through
// takeLateFailure().
class XrefDatabase {
public:
    XrefDatabase();
    ~XrefDatabase();
    XrefDatabase(const XrefDatabase&) = delete;
    XrefDatabase& operator=(const XrefDatabase&) = delete;

    // Identifiers including those not yet merged.
    std::uint32_t identifierCount() const { return static_cast<std::uint32_t>(sorted.size() + pending.size()); }
    // The identifier at `index` in name order. Should reading it in place find damage, an entry with an
    // empty name and no references (the identifiers now end before `index`).
    TokenEntry* entry(std::uint32_t index) const {
        mergeBeforeRead();
        if (index < sorted.size() && sorted[index] != nullptr) return sorted[index];
        return const_cast<XrefDatabase*>(this)->readStored(index);
    }
    // The name of the identifier at `index` (below identifierCount()), where it lies when its record is not
    // read yet; nothing when that record is damaged (the identifiers then end before it).
    std::optional<std::string_view> nameAt(std::uint32_t index) const;
    // Binary search by name: true when found; `index` receives its position, or the position before which
    // the name belongs (identifierCount() when it belongs last).
    bool search(std::string_view name, std::uint32_t& index) const;
    // Every identifier in name order.
    std::span<TokenEntry* const> identifiers() const {
        mergeBeforeRead();
        const_cast<XrefDatabase*>(this)->readAllStored();
        return sorted;
    }

    // Registers a source file (new occurrences are recorded under its index) from this database's pool.
    // Throws std::bad_alloc past fileIndexLimit files.
    SourceFileEntry* addFile(std::string_view path, std::int64_t stamp);
    std::uint32_t fileCount() const { return files.count(); }

    // Records one occurrence of `name` at `line` in the file added last, marked when it is a definition.
    // Returns the entry, so that later occurrences of the same name in the file can skip the lookup.
    TokenEntry* addOccurrence(std::string_view name, std::uint32_t line, bool definition = false);
    // Records occurrences of an identifier already in this database, at `lines` in order, in the file
    // added last.
    void addOccurrences(TokenEntry& entry, std::span<const std::uint32_t> lines) {
        entry.occurrences.append(fileCount() - 1, lines);
    }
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

    StringPool& pool() { return pool_; }
    // Makes room for `n` identifiers in all (the loader knows the count before it appends).
    void reserveIdentifiers(std::size_t n) { sorted.reserve(n); }
    // Appends an entry that sorts after every present one (the loader's way in); no check is made.
    void appendLoaded(TokenEntry* entry) { sorted.push_back(entry); }
    // Takes its identifiers from `stored` from now on, reading each when it is wanted; the database has
    // none of its own yet. `stored` also lives for the line-start tables of the files that defer to it.
    void openStored(std::unique_ptr<StoredIdentifiers> stored);
    // The failure of damage that reading in place found since the last call, if any.
    std::optional<LoadFailure> takeLateFailure();
    // Makes `entries` (in strict name order, carved from this database's pool) the identifiers, as an
    // update does; the identifiers left out are finished.
    void replaceIdentifiers(std::vector<TokenEntry*> entries);

private:
    // First of the members: every entry and name below lives in it, so it goes last.
    StringPool pool_;

public:
    // Lines and occurrences of the files whose scan into this database has ended; not saved.
    std::uint64_t totalLines = 0;
    std::uint64_t totalReferences = 0;
    // False once the database holds references read from a file that carried no definition marks (one
    // written by an older build or another program): its definitions are then unknown, and saving it
    // writes no marks.
    bool definitionsKnown = true;
    SourceFileList files;

private:
    void mergeBeforeRead() const {
        // Reads see every identifier; the merge changes only where entries lie, not what the database holds.
        if (!pending.empty()) const_cast<XrefDatabase*>(this)->commitAll();
    }
    void indexEntry(TokenEntry* entry, std::uint64_t hash);
    void rebuildIndex();
    // Entry `index` read from the stored file (the stand-in entry when it is damaged or gone).
    TokenEntry* readStored(std::uint32_t index);
    // Reads every identifier not read yet, then lets the stored file go.
    void readAllStored();
    // After a read from the stored file: the identifiers end where it says, its failure is kept.
    void followStored();
    // Puts the waiting names not in a run yet into one, and joins runs of a size.
    void sortWaitingIntoRun();
    void joinLastRuns();

    // Merged identifiers in name order, and those recorded since the last merge in recording order.
    std::vector<TokenEntry*> sorted;
    std::vector<TokenEntry*> pending;
    // The first `keyed` waiting names, put in order in chunks as they came: sorted runs of their keys, of
    // falling sizes. A merge then only joins the runs, however many names wait (a stopped scan shows its
    // list at once).
    struct OrderKey;
    std::vector<std::vector<OrderKey>> runs;
    std::size_t keyed = 0;
    // Open-addressing hash index over every entry (merged or waiting); built on first use. A slot keeps
    // the whole hash beside the entry, so a probe reads a name only when the hashes agree and growing the
    // index never touches the names.
    struct Slot {
        TokenEntry* entry = nullptr;
        std::uint64_t hash = 0;
    };
    std::vector<Slot> slots;
    std::size_t indexed = 0;

    // Where identifiers not read yet come from (their places in `sorted` are null); null when every
    // identifier is in memory.
    std::unique_ptr<StoredIdentifiers> stored;
    // Read identifiers that damage found later cut off: panes may still point at them.
    std::vector<TokenEntry*> cutOff;
    std::optional<LoadFailure> lateFailure;
    // What entry() answers for an identifier whose record is damaged.
    TokenEntry unreadable;
};
