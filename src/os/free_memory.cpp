// Reads the kernel's and the cgroup's view of free memory and the malloc heap's free bytes.
#include "os/free_memory.h"

#include <malloc.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace os {
namespace {

std::string readSmallFile(const char* path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<std::int64_t> parseNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

} // namespace

std::optional<std::int64_t> memAvailableFrom(std::string_view meminfo) {
    constexpr std::string_view key = "MemAvailable:";
    auto at = meminfo.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    auto kib = parseNumber(meminfo.substr(at + key.size()));
    if (!kib) return std::nullopt;
    return *kib * 1024;
}

std::optional<std::int64_t> cgroupRoomFrom(std::string_view limit, std::string_view usage) {
    // "max" (no limit) parses as no number, which leaves the system figure in charge.
    auto cap = parseNumber(limit);
    auto used = parseNumber(usage);
    if (!cap || !used) return std::nullopt;
    return *cap > *used ? *cap - *used : 0;
}

std::int64_t freeMemory() {
    std::int64_t figure = memAvailableFrom(readSmallFile("/proc/meminfo")).value_or(0);
    auto room = cgroupRoomFrom(readSmallFile("/sys/fs/cgroup/memory.max"),
                               readSmallFile("/sys/fs/cgroup/memory.current"));
    if (room && *room < figure) figure = *room;
    return figure + static_cast<std::int64_t>(mallinfo2().fordblks);
}

bool FreeMemoryGauge::refresh() {
    // Reading /proc and walking the malloc heap costs far more than the work between two refreshes, so a
    // system figure younger than this is reused.
    constexpr auto reuseFor = std::chrono::seconds(1);
    std::int64_t figure;
    if (fixed_) {
        figure = *fixed_;
    } else {
        auto now = std::chrono::steady_clock::now();
        if (systemFigure_ == 0 || now - systemTakenAt_ >= reuseFor) {
            systemFigure_ = freeMemory();
            systemTakenAt_ = now;
        }
        figure = systemFigure_;
    }
    if (figure == figure_) return false;
    figure_ = figure;
    if (listener_) listener_(figure);
    return true;
}

} // namespace os
