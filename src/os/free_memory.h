// The free-memory figure: what the process could still take, plus what the malloc heap holds free.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace os {

// MemAvailable of /proc/meminfo, or the room left under the cgroup's memory limit where that is smaller,
// plus the free bytes inside this process's malloc heap. Never negative. Costs milliseconds on a large
// heap (the malloc statistics walk it).
std::int64_t freeMemory();

// The figure a program tests its memory reserves against and shows, taken when the program asks for it.
class FreeMemoryGauge {
public:
    // The figure taken last; 0 before the first refresh.
    std::int64_t figure() const { return figure_; }
    // Takes the figure again and tells the listener when it changed; true when it changed. The system is
    // asked at most once a second: refreshes come at every file and every few records of a load.
    bool refresh();
    // Told every changed figure (the screen's indicator redraws there); an empty function removes it.
    void setListener(std::function<void(std::int64_t figure)> listener) { listener_ = std::move(listener); }
    // Tests fix the figure with a value and give the system's back with std::nullopt; takes effect at the
    // next refresh.
    void fix(std::optional<std::int64_t> figure) { fixed_ = figure; }

private:
    std::int64_t figure_ = 0;
    std::optional<std::int64_t> fixed_;
    std::int64_t systemFigure_ = 0;
    std::chrono::steady_clock::time_point systemTakenAt_;
    std::function<void(std::int64_t)> listener_;
};

// Parsers kept apart from the files they read so that tests can feed them text.
std::optional<std::int64_t> memAvailableFrom(std::string_view meminfo);
std::optional<std::int64_t> cgroupRoomFrom(std::string_view limit, std::string_view usage);

} // namespace os
