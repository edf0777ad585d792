// Growable collections of pointers, with sorted search.
#include "tv/collections.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// A negative delta is clamped to 0; grow still adds at least half the limit, or 1.
TNSCollection::TNSCollection(ccIndex aLimit, ccIndex aDelta) : delta(std::max<ccIndex>(aDelta, 0)) {
    setLimit(aLimit);
}

TNSCollection::~TNSCollection() {
    shutDown();
}

void TNSCollection::shutDown() {
    // Either way count reaches 0, so setLimit(0) below can release the whole array.
    if (shouldDelete)
        freeAll();
    else
        removeAll();
    setLimit(0);
}

void TNSCollection::checkIndex(ccIndex index, ccIndex bound) const {
    // The bound is count for reads and count + 1 for inserts, where index == count appends.
    if (index >= 0 && index < bound) return;
    std::fprintf(stderr, "Collection index %ld out of range (count %ld)\n", static_cast<long>(index),
                 static_cast<long>(count));
    std::abort();
}

void* TNSCollection::at(ccIndex index) const {
    prepareRead();
    checkIndex(index, count);
    return items[index];
}

ccIndex TNSCollection::indexOf(const void* item) const {
    prepareRead();
    for (ccIndex i = 0; i < count; ++i)
        if (items[i] == item) return i;
    return ccNotFound;
}

void TNSCollection::grow() {
    if (limit == INT32_MAX) {
        std::fprintf(stderr, "Collection full at %ld items\n", static_cast<long>(limit));
        std::abort();
    }
    // The step is the largest of delta, half the limit and 1. With limit 10 and delta 4 the step
    // is 5, giving 15; limit 0 gives 1. The sum is done in 64 bits and capped at INT32_MAX, so it
    // cannot overflow.
    std::int64_t step = std::max<std::int64_t>({delta, limit / 2, 1});
    setLimit(static_cast<ccIndex>(std::min<std::int64_t>(std::int64_t{limit} + step, INT32_MAX)));
}

void TNSCollection::atInsert(ccIndex index, void* item) {
    prepareRead();
    checkIndex(index, count + 1);
    if (count == limit) grow();
    // memmove is used because the ranges overlap. Inserting at count moves nothing.
    std::memmove(items + index + 1, items + index, sizeof(void*) * static_cast<std::size_t>(count - index));
    items[index] = item;
    ++count;
}

void TNSCollection::atPut(ccIndex index, void* item) {
    prepareRead();
    checkIndex(index, count);
    items[index] = item;
}

void TNSCollection::atRemove(ccIndex index) {
    prepareRead();
    checkIndex(index, count);
    // count is lowered first, so count - index is the number of items after the removed one.
    --count;
    std::memmove(items + index, items + index + 1, sizeof(void*) * static_cast<std::size_t>(count - index));
}

void TNSCollection::atFree(ccIndex index) {
    // The item is read before removal and freed after it, so freeItem sees a collection that no
    // longer holds it.
    void* item = at(index);
    atRemove(index);
    freeItem(item);
}

void TNSCollection::remove(void* item) {
    ccIndex index = indexOf(item);
    if (index != ccNotFound) atRemove(index);
}

void TNSCollection::free(void* item) {
    ccIndex index = indexOf(item);
    if (index != ccNotFound) atFree(index);
}

void TNSCollection::removeAll() {
    count = 0;
}

void TNSCollection::freeAll() {
    // Emptied first, so a freeItem that looks back at the collection finds it consistent.
    ccIndex n = count;
    count = 0;
    for (ccIndex i = 0; i < n; ++i)
        freeItem(items[i]);
}

ccIndex TNSCollection::insert(void* item) {
    ccIndex index = count;
    atInsert(index, item);
    return index;
}

void TNSCollection::setLimit(ccIndex aLimit) {
    // The limit never drops below count, so setLimit(0) on a non-empty collection keeps all its
    // items.
    aLimit = std::max(aLimit, count);
    if (aLimit == limit) return;
    void** grown = nullptr;
    if (aLimit > 0) {
        grown = new void*[static_cast<std::size_t>(aLimit)];
        // Only the count used slots are copied; the rest of the new array is left uninitialised.
        if (count > 0) std::memcpy(grown, items, sizeof(void*) * static_cast<std::size_t>(count));
    }
    delete[] items;
    items = grown;
    limit = aLimit;
}

void TNSCollection::freeItem(void*) {}

bool TSortedCollection::search(const void* key, ccIndex& index) const {
    prepareRead();
    ccIndex low = 0;
    ccIndex high = count - 1;
    bool found = false;
    // The loop ends on the first equal key it meets (low = middle, high = middle - 1), so with
    // duplicates index can be any item of the run. With no match, low ends at the insertion point.
    // Example: keys a, c, e and key "d": middle 1 gives low 2, middle 2 gives high 1, so index is
    // 2.
    while (low <= high) {
        ccIndex middle = low + (high - low) / 2;
        int c = compare(keyOf(items[middle]), key);
        if (c < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
            if (c == 0) {
                found = true;
                low = middle;
            }
        }
    }
    index = low;
    return found;
}

ccIndex TSortedCollection::indexOf(const void* item) const {
    prepareRead();
    ccIndex index;
    if (item == nullptr || !search(keyOf(item), index)) return ccNotFound;
    // With duplicates the search may land anywhere in the run of equal keys.
    const void* key = keyOf(item);
    // The scan goes down and then up through the run of equal keys, comparing pointers, not keys.
    for (ccIndex i = index; i >= 0 && compare(keyOf(items[i]), key) == 0; --i)
        if (items[i] == item) return i;
    for (ccIndex i = index + 1; i < count && compare(keyOf(items[i]), key) == 0; ++i)
        if (items[i] == item) return i;
    return ccNotFound;
}

ccIndex TSortedCollection::insert(void* item) {
    ccIndex index;
    // A rejected item is not stored, so the collection will not free it. The returned index is
    // then the existing equal item's position.
    if (!search(keyOf(item), index) || duplicates) atInsert(index, item);
    return index;
}

TStringCollection::~TStringCollection() {
    // Called here so that shutDown frees the strings with this class's freeItem.
    shutDown();
}

int TStringCollection::compare(const void* key1, const void* key2) const {
    // strcmp compares as unsigned char, which is the order the databases are sorted in.
    return std::strcmp(static_cast<const char*>(key1), static_cast<const char*>(key2));
}

void TStringCollection::freeItem(void* item) {
    // Items must have been allocated with new[].
    delete[] static_cast<char*>(item);
}
