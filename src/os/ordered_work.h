// Items made by several threads and used one after another in their given order: a ring of slots that
// the making threads fill ahead of the one using them, so that memory stays bounded.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

// Calls make(i, slot) for every i below `count` on `makers` threads, at most `depth` items ahead of the
// user, and use(i, slot) on the calling thread for i = 0, 1, ... in turn. A slot is reused once use()
// returned, so it keeps its capacity from item to item. make() must not throw.
template <class Slot, class Make, class Use>
void forEachMadeInOrder(std::size_t count, unsigned makers, std::size_t depth, Make make, Use use) {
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

    auto maker = [&] {
        for (;;) {
            std::size_t index;
            {
                std::unique_lock lock(mutex);
                roomFreed.wait(lock, [&] { return nextToMake >= count || nextToMake < used + places.size(); });
                if (nextToMake >= count) return;
                index = nextToMake++;
            }
            Place& place = places[index % places.size()];
            make(index, place.slot);
            {
                std::lock_guard lock(mutex);
                place.ready = true;
            }
            placeReady.notify_all();
        }
    };
    std::vector<std::jthread> threads;
    for (unsigned i = 0; i < std::max(makers, 1u); ++i)
        threads.emplace_back(maker);

    for (std::size_t index = 0; index < count; ++index) {
        Place& place = places[index % places.size()];
        {
            std::unique_lock lock(mutex);
            placeReady.wait(lock, [&] { return place.ready; });
        }
        use(index, place.slot);
        {
            std::lock_guard lock(mutex);
            place.ready = false;
            ++used;
        }
        roomFreed.notify_all();
    }
}
