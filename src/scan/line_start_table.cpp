// The line-start table: a gap buffer filled by insertion at line positions.
#include "scan/line_start_table.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

// Moves the gap so that it begins at `index`, shifting the values between across it in order. For
// example, with gapStart 10, gapEnd 14 and index 3, the seven values at 3..9 move to 7..13 and the
// gap becomes 3..6.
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
    // Grows by half the capacity, at least 150 slots (capacity 400 becomes 600). The sum is taken
    // in 64 bits so that a capacity near the 32-bit limit throws instead of wrapping.
    std::uint64_t wanted = std::uint64_t{capacity} + std::max<std::uint32_t>(150, capacity / 2);
    if (wanted > UINT32_MAX) throw std::bad_alloc();
    resize(static_cast<std::uint32_t>(wanted));
}

void LineStartTable::reserveMore(std::uint32_t more) {
    // Settles first so that the stored values are in before resize copies the block, and getCount
    // is their real count.
    settle();
    std::uint64_t wanted = std::uint64_t{getCount()} + more;
    if (wanted > UINT32_MAX) throw std::bad_alloc();
    if (wanted > capacity) resize(static_cast<std::uint32_t>(wanted));
}

void LineStartTable::resize(std::uint32_t newCapacity) {
    // Values before the gap stay at the front and those after it go to the end of the new block,
    // so the wider gap keeps its start.
    auto* grown = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) * newCapacity));
    if (grown == nullptr) throw std::bad_alloc();
    std::uint32_t tail = capacity - gapEnd;
    if (gapStart > 0) std::memcpy(grown, items, sizeof(std::uint32_t) * gapStart);
    if (tail > 0) std::memcpy(grown + newCapacity - tail, items + gapEnd, sizeof(std::uint32_t) * tail);
    std::free(items);
    items = grown;
    capacity = newCapacity;
    gapEnd = newCapacity - tail;
}

void LineStartTable::atInsert(std::uint32_t index, std::uint32_t offset) {
    // Settles before inserting; otherwise taking in the stored values later would replace this
    // insertion.
    settle();
    // A position past the end appends rather than write outside the table.
    index = std::min(index, getCount());
    // Each insertion fills one slot of the gap, so the table grows only when the gap is empty.
    if (gapStart == gapEnd) grow();
    moveGapTo(index);
    items[gapStart++] = offset;
}

std::vector<std::uint32_t> LineStartTable::toVector() const {
    std::vector<std::uint32_t> out;
    out.reserve(getCount());
    // Joins the two runs on either side of the gap, giving the values in index order.
    forEachRun([&](std::span<const std::uint32_t> run) { out.insert(out.end(), run.begin(), run.end()); });
    return out;
}

void LineStartTable::assign(std::span<const std::uint32_t> source) {
    stored = nullptr;
    std::free(items);
    items = nullptr;
    capacity = gapStart = gapEnd = 0;
    if (source.empty()) return;
    items = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) * source.size()));
    if (items == nullptr) throw std::bad_alloc();
    std::memcpy(items, source.data(), sizeof(std::uint32_t) * source.size());
    // A freshly assigned table is full, with no gap, so its first insertion grows it.
    capacity = gapStart = gapEnd = static_cast<std::uint32_t>(source.size());
}

void LineStartTable::defer(StoredLineStarts& source, std::uint64_t place, std::uint32_t count) {
    // Frees any held values; until settled, getCount answers with storedCount.
    assign({});
    stored = &source;
    storedPlace = place;
    storedCount = count;
}

void LineStartTable::takeStored() {
    // Cleared first: filling the table assigns to it.
    StoredLineStarts* source = std::exchange(stored, nullptr);
    source->fill(storedPlace, *this);
}
