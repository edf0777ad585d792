// Tests of the growable and sorted collections.
#include "tv/collections.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Packs an integer into a void* item, so the untyped collections can hold distinct, comparable
// values without allocating anything; value below turns the item back into the integer.
void* slot(std::intptr_t value) {
    return reinterpret_cast<void*>(value);
}
std::intptr_t value(void* item) {
    return reinterpret_cast<std::intptr_t>(item);
}

// Gathers the items in the order forEach visits them, as integers, so a whole collection can be
// checked against one vector.
std::vector<std::intptr_t> values(const TNSCollection& c) {
    std::vector<std::intptr_t> out;
    c.forEach([&](void* item) { out.push_back(value(item)); });
    return out;
}

// Returns a copy made with new[], for collections that free their items on removal or destruction;
// whoever holds it last must delete[] it.
char* ownedString(const char* text) {
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}

// Same as values, but reads each item as a NUL-terminated string.
std::vector<std::string> strings(const TNSCollection& c) {
    std::vector<std::string> out;
    c.forEach([&](void* item) { out.emplace_back(static_cast<const char*>(item)); });
    return out;
}

// Records what it is asked to free, so ownership can be checked.
class RecordingCollection : public TCollection {
public:
    using TCollection::TCollection;
    // Frees the remaining items here rather than leaving it to the base destructor, because once
    // the base destructor runs, virtual calls no longer reach this class's freeItem.
    ~RecordingCollection() override { shutDown(); }
    // Must point at a live vector before any item is freed, since freeItem pushes through it.
    std::vector<std::intptr_t>* freed = nullptr;

protected:
    // Records the pointer value instead of deleting it: the items are fake pointers made by slot.
    void freeItem(void* item) override { freed->push_back(value(item)); }
};

TEST(Collection, InsertsRemovesAndPutsInPlace) {
    TCollection c(2, 2);
    // The items are fake pointers, so the collection must not free them.
    c.shouldDelete = false;
    for (int v : {10, 20, 30})
        c.insert(slot(v));
    // Inserts at the front, then in the middle, then at getCount (the end): [10,20,30] becomes
    // [5,10,20,30], then [5,10,15,20,30], then 40 is appended.
    c.atInsert(0, slot(5));
    c.atInsert(2, slot(15));
    c.atInsert(c.getCount(), slot(40));
    EXPECT_EQ(values(c), (std::vector<std::intptr_t>{5, 10, 15, 20, 30, 40}));
    // Trace: removing index 0 leaves [10,15,20,30,40]; removing the value 30 leaves [10,15,20,40];
    // atPut(1) replaces 15 with 16.
    c.atRemove(0);
    c.remove(slot(30));
    c.atPut(1, slot(16));
    EXPECT_EQ(values(c), (std::vector<std::intptr_t>{10, 16, 20, 40}));
    EXPECT_EQ(c.indexOf(slot(20)), 2);
    EXPECT_EQ(c.indexOf(slot(99)), ccNotFound);
    // firstThat scans from the front, where 10 fails and 16 is the first above 10; lastThat scans
    // from the back, where 40 fails and 20 matches.
    EXPECT_EQ(value(c.firstThat([](void* p) { return value(p) > 10; })), 16);
    EXPECT_EQ(value(c.lastThat([](void* p) { return value(p) < 40; })), 20);
    // With no match, firstThat yields nullptr.
    EXPECT_EQ(c.firstThat([](void* p) { return value(p) > 100; }), nullptr);
    c.removeAll();
    EXPECT_EQ(c.getCount(), 0);
}

TEST(Collection, GrowsPastTheOldCeilingAndKeepsEveryItem) {
    TCollection c(10, 10);
    c.shouldDelete = false;
    constexpr int n = 100000; // far past the 16380 items of a 16-bit collection
    for (int i = 0; i < n; ++i)
        c.insert(slot(i));
    ASSERT_EQ(c.getCount(), n);
    // The limit may exceed the count because the storage grows in steps.
    EXPECT_GE(c.limit, n);
    for (int i = 0; i < n; i += 997)
        ASSERT_EQ(value(c.at(i)), i);
    EXPECT_EQ(value(c.at(n - 1)), n - 1);
}

TEST(Collection, SetLimitNeverDropsBelowTheCount) {
    TCollection c(0, 0);
    c.shouldDelete = false;
    // setLimit raises the capacity from 0 to 5 while the collection is still empty.
    c.setLimit(5);
    EXPECT_EQ(c.limit, 5);
    for (int i = 0; i < 6; ++i)
        c.insert(slot(i)); // delta 0 still grows rather than lose an item
    // Asking for a limit below the six items present is clamped to the count, and no item is
    // dropped.
    c.setLimit(1);
    EXPECT_EQ(c.limit, 6);
    EXPECT_EQ(values(c), (std::vector<std::intptr_t>{0, 1, 2, 3, 4, 5}));
}

TEST(Collection, OwnedItemsAreFreedOnceThroughFreeItem) {
    std::vector<std::intptr_t> freed;
    {
        RecordingCollection c(4, 4);
        c.freed = &freed;
        for (int v : {1, 2, 3, 4})
            c.insert(slot(v));
        // atFree(0) frees item 1 and free finds item 3 by value, so both go through freeItem at
        // once; items 2 and 4 are freed in order when the collection is destroyed at the end of
        // this scope.
        c.atFree(0);
        c.free(slot(3));
        EXPECT_EQ(freed, (std::vector<std::intptr_t>{1, 3}));
    }
    EXPECT_EQ(freed, (std::vector<std::intptr_t>{1, 3, 2, 4}));

    freed.clear();
    {
        RecordingCollection c(4, 4);
        c.freed = &freed;
        // With shouldDelete false, destruction frees nothing.
        c.shouldDelete = false;
        c.insert(slot(7));
    }
    EXPECT_TRUE(freed.empty());
}

TEST(StringCollection, SortsInUnsignedByteOrderWithoutDuplicates) {
    TStringCollection c(5, 5);
    for (const char* s : {"b", "Zeta", "_tmp", "a", "ab", "A1", "\xe9t\xe9", "b"}) {
        char* copy = ownedString(s);
        ccIndex index;
        // search reports a present key, and the duplicate "b" copy is then deleted, since it is
        // never handed to the collection; an absent key yields its insertion point.
        if (c.search(copy, index))
            delete[] copy;
        else
            c.atInsert(index, copy);
    }
    // Sorted by unsigned bytes: 'A' and 'Z' come before '_', which comes before the lowercase
    // letters, and the 0xE9 byte sorts after all ASCII rather than first.
    EXPECT_EQ(strings(c), (std::vector<std::string>{"A1", "Zeta", "_tmp", "a", "ab", "b", "\xe9t\xe9"}));
}

TEST(StringCollection, SearchReportsPositionOrInsertionPoint) {
    TStringCollection c(5, 5);
    // The index is preset to 99 to show that search writes it even on a miss: 0 in an empty
    // collection.
    ccIndex index = 99;
    EXPECT_FALSE(c.search("x", index));
    EXPECT_EQ(index, 0);
    for (const char* s : {"b", "d", "f"})
        c.insert(ownedString(s));
    struct Case {
        const char* key;
        bool found;
        ccIndex index;
    };
    // Against b, d and f: "c" is absent and would go at 1, between b and d; "g" would go past the
    // end, at 3, the count.
    for (Case k : {Case{"a", false, 0}, Case{"b", true, 0}, Case{"c", false, 1}, Case{"d", true, 1},
                   Case{"f", true, 2}, Case{"g", false, 3}}) {
        EXPECT_EQ(c.search(k.key, index), k.found) << k.key;
        EXPECT_EQ(index, k.index) << k.key;
    }
}

TEST(StringCollection, InsertIgnoresAPresentKeyUnlessDuplicatesAreAllowed) {
    TStringCollection c(5, 5);
    c.shouldDelete = false;
    // Two distinct arrays with equal text, so the string comparison calls them equal while the
    // pointers differ.
    char one[] = "same";
    char two[] = "same";
    c.insert(one);
    // With duplicates off, an equal key adds nothing; indexOf(two) then finds nothing, because
    // indexOf matches the pointer, not the text.
    EXPECT_EQ(c.insert(two), 0);
    EXPECT_EQ(c.getCount(), 1);
    EXPECT_EQ(c.indexOf(two), ccNotFound);
    // With duplicates allowed, both pointers are stored, at different indices.
    c.duplicates = true;
    c.insert(two);
    EXPECT_EQ(c.getCount(), 2);
    EXPECT_NE(c.indexOf(one), ccNotFound);
    EXPECT_NE(c.indexOf(two), ccNotFound);
    EXPECT_NE(c.indexOf(one), c.indexOf(two));
}

} // namespace
