// Growable collections of pointers (and of values packed into pointer slots), with sorted search.
#pragma once

#include <cstdint>

// Positions and counts of collection items. 32 bits: no collection here has a ceiling below that.
using ccIndex = std::int32_t;
constexpr ccIndex ccNotFound = -1;

// An array of item pointers that grows on demand. Items are not owned unless `shouldDelete` is set,
// in which case freeItem finishes each one when the collection is shut down. Indexes out of range are
// programming errors: they end the process with a message (there is no error return to check).
class TNSCollection {
public:
    TNSCollection(ccIndex aLimit, ccIndex aDelta);
    virtual ~TNSCollection();
    TNSCollection(const TNSCollection&) = delete;
    TNSCollection& operator=(const TNSCollection&) = delete;

    // Frees (when shouldDelete) or drops every item and releases the item array. Derived classes whose
    // freeItem needs their own state call it from their destructor: the base destructor cannot.
    virtual void shutDown();

    void* at(ccIndex index) const;
    virtual ccIndex indexOf(const void* item) const;
    ccIndex getCount() const {
        prepareRead();
        return count;
    }

    // Inserts before `index` (0..count); later items move up one place.
    void atInsert(ccIndex index, void* item);
    void atPut(ccIndex index, void* item);
    void atRemove(ccIndex index);
    void atFree(ccIndex index);
    void remove(void* item);
    void free(void* item);
    void removeAll();
    void freeAll();
    // Appends; returns the item's position.
    virtual ccIndex insert(void* item);

    // Sets the capacity; never below the count.
    virtual void setLimit(ccIndex aLimit);

    template <class Action> void forEach(Action&& action) const {
        prepareRead();
        for (ccIndex i = 0; i < count; ++i)
            action(items[i]);
    }
    template <class Test> void* firstThat(Test&& test) const {
        prepareRead();
        for (ccIndex i = 0; i < count; ++i)
            if (test(items[i])) return items[i];
        return nullptr;
    }
    template <class Test> void* lastThat(Test&& test) const {
        prepareRead();
        for (ccIndex i = count; i-- > 0;)
            if (test(items[i])) return items[i];
        return nullptr;
    }

    // Change only through the operations above; read the count through getCount(), which sees items a
    // derived collection still keeps aside.
    ccIndex count = 0;
    ccIndex limit = 0;
    // Growth step when an insert finds the array full (at least half the current size, so that a long
    // run of inserts copies each pointer a bounded number of times).
    ccIndex delta = 0;
    bool shouldDelete = true;

protected:
    // Finishes one item that the collection owns; the plain collection owns nothing it knows how to free.
    virtual void freeItem(void* item);
    // Called before every read through the public interface: a derived collection that keeps new items
    // aside for a cheap bulk merge brings them in here.
    virtual void prepareRead() const {}

    void** items = nullptr;

private:
    void checkIndex(ccIndex index, ccIndex bound) const;
    void grow();
};

class TCollection : public TNSCollection {
public:
    using TNSCollection::TNSCollection;
};

// Items kept in ascending order of their keys; insert places an item where it belongs.
class TSortedCollection : public TCollection {
public:
    using TCollection::TCollection;

    // Binary search for `key`: true when an item with that key exists; `index` receives its position,
    // or the position before which the key belongs (count when it belongs last).
    virtual bool search(const void* key, ccIndex& index) const;
    // Position of this very item pointer, or ccNotFound.
    ccIndex indexOf(const void* item) const override;
    // Places the item in order; with `duplicates` false an item whose key is present is not inserted.
    // Returns the position found.
    ccIndex insert(void* item) override;

    virtual const void* keyOf(const void* item) const { return item; }
    // Negative, zero or positive as key1 sorts before, equal to or after key2.
    virtual int compare(const void* key1, const void* key2) const = 0;

    bool duplicates = false;
};

// NUL-terminated byte strings in unsigned byte order; owned strings are freed with delete[].
class TStringCollection : public TSortedCollection {
public:
    using TSortedCollection::TSortedCollection;
    ~TStringCollection() override;

    int compare(const void* key1, const void* key2) const override;

protected:
    void freeItem(void* item) override;
};
