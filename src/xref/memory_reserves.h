// Free memory, in bytes, that the long operations on a database demand before and while they run.
#pragma once

#include <cstdint>

// Before each source file is scanned: below it the program must end ("Out of memory").
inline constexpr std::int64_t scanReserve = 7500;
// Before a database file is opened for loading.
inline constexpr std::int64_t loadStartReserve = 10000;
// Between the records of a load: below it the load is abandoned ("Out of Memory").
inline constexpr std::int64_t loadReserve = 7500;
