// The free-memory figure of the system: what a process could still take, plus what the malloc heap holds free.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace os {

// MemAvailable of /proc/meminfo, or the room left under the cgroup's memory limit where that is smaller,
// plus the free bytes inside this process's malloc heap. Never negative. A figure taken less than a
// second ago is returned again.
std::int64_t freeMemory();

// Parsers kept apart from the files they read so that tests can feed them text.
std::optional<std::int64_t> memAvailableFrom(std::string_view meminfo);
std::optional<std::int64_t> cgroupRoomFrom(std::string_view limit, std::string_view usage);

} // namespace os
