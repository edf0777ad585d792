// The byte offsets at which a source file's lines begin, as the scan records them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

class LineStartTable;

// Where the values of tables wait until they are first read (a database file read in place).
class StoredLineStarts {
public:
    virtual ~StoredLineStarts() = default;
    // Gives `table` the values stored at `place`.
    virtual void fill(std::uint64_t place, LineStartTable& table) = 0;
};

// The byte offsets at which a source file's lines begin, filled by insertion at a line position. A gap
// buffer: the gap stays where the last insertion happened, and the scan inserts at or just after that
// place, so each insertion costs O(1) amortised even though it lands in the middle of the table. Running
// out of memory throws std::bad_alloc.
//
// A table may also stand for values stored elsewhere (defer): only their count is known until the first
// read or change of the table takes them in (settle).
class LineStartTable {
public:
    LineStartTable() = default;
    ~LineStartTable() { std::free(items); }
    LineStartTable(const LineStartTable&) = delete;
    LineStartTable& operator=(const LineStartTable&) = delete;

    std::uint32_t getCount() const { return stored ? storedCount : capacity - gapLength(); }
    std::uint32_t at(std::uint32_t index) const {
        settle();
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
        std::swap(stored, other.stored);
        std::swap(storedPlace, other.storedPlace);
        std::swap(storedCount, other.storedCount);
    }
    // All values in order, handed to `sink` in at most two runs.
    template <class Sink> void forEachRun(Sink&& sink) const {
        settle();
        if (gapStart > 0) sink(std::span<const std::uint32_t>(items, gapStart));
        if (gapEnd < capacity) sink(std::span<const std::uint32_t>(items + gapEnd, capacity - gapEnd));
    }
    std::vector<std::uint32_t> toVector() const;
    // Replaces the content with `source` (the loader's way in).
    void assign(std::span<const std::uint32_t> source);
    // Replaces the content with the `count` values that `source` keeps at `place`.
    void defer(StoredLineStarts& source, std::uint64_t place, std::uint32_t count);
    // Takes in the values stored elsewhere now, if the table stands for such.
    void settle() const {
        if (stored) const_cast<LineStartTable*>(this)->takeStored();
    }

private:
    void takeStored();
    std::uint32_t gapLength() const { return gapEnd - gapStart; }
    void moveGapTo(std::uint32_t index);
    void grow();
    void resize(std::uint32_t newCapacity);

    std::uint32_t* items = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t gapStart = 0;
    std::uint32_t gapEnd = 0;
    // Set while the values are stored elsewhere; the table is empty meanwhile.
    StoredLineStarts* stored = nullptr;
    std::uint64_t storedPlace = 0;
    std::uint32_t storedCount = 0;
};
