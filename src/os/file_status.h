// Last-write times of files, as whole seconds since 1970.
#pragma once

#include <cstdint>
#include <optional>

namespace os {

// The modification time of `path`, or nothing when the file cannot be stat'ed.
std::optional<std::int64_t> lastWriteTime(const char* path);

} // namespace os
