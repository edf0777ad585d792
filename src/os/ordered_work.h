// Items made by several threads and used one after another in their given order: a ring of slots that
// the making threads fill ahead of the one using them, so that memory stays bounded.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

// Every core of the machine, at least one: how many threads a scan reads on.
inline unsigned coreCount() {
    return std::max(1u, std::thread::hardware_concurrency());
}

// Calls make(i, slot) for every i below `count` and use(i, slot) for i = 0, 1, ... in turn, on `threads`
// threads in all: the calling thread uses the items in order and, whenever the next one is not made yet,
// makes one itself, so that no more threads run than asked for. Items are made at most `depth` ahead of
// their use; a slot is reused once use() returned, so it keeps its capacity from item to item. make()
// must not throw; an exception from use() ends the work and is passed on once the helpers have stopped.
template <class Slot, class Make, class Use>
void forEachMadeInOrder(std::size_t count, unsigned threads, std::size_t depth, Make make, Use use) {
    struct Place {
        Slot slot;
        bool ready = false;
    };
    std::vector<Place> places(std::max<std::size_t>(depth, 1));
    std::mutex mutex;
    std::condition_variable placeReady;
    std::condition_variable roomFreed;
    std::size_t nextToMake = 0;
    std::size_t used = 0;
    auto canMake = [&] { return nextToMake < count && nextToMake < used + places.size(); };
    // With the lock held and canMake() true: makes the next item, unlocking meanwhile.
    auto makeNext = [&](std::unique_lock<std::mutex>& lock) {
        std::size_t index = nextToMake++;
        Place& place = places[index % places.size()];
        lock.unlock();
        make(index, place.slot);
        lock.lock();
        place.ready = true;
    };

    auto helper = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            roomFreed.wait(lock, [&] { return nextToMake >= count || canMake(); });
            if (nextToMake >= count) return;
            makeNext(lock);
            placeReady.notify_one();
        }
    };
    std::vector<std::jthread> helpers;
    for (unsigned i = 1; i < threads; ++i)
        helpers.emplace_back(helper);

    try {
        for (std::size_t index = 0; index < count; ++index) {
            Place& place = places[index % places.size()];
            {
                std::unique_lock lock(mutex);
                while (!place.ready) {
                    if (canMake())
                        makeNext(lock);
                    else
                        placeReady.wait(lock, [&] { return place.ready || canMake(); });
                }
            }
            use(index, place.slot);
            {
                std::lock_guard lock(mutex);
                place.ready = false;
                ++used;
            }
            roomFreed.notify_all();
        }
    } catch (...) {
        // The helpers stop after the item in hand rather than wait for room that never comes.
        {
            std::lock_guard lock(mutex);
            nextToMake = count;
        }
        roomFreed.notify_all();
        throw;
    }
}
