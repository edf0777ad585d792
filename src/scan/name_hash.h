// The hash of an identifier's text, shared by the per-file records of the scan and the database index,
// so that a name is hashed once, by the thread that reads its file.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

inline std::uint64_t identifierHash(std::string_view text) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
    const char* p = text.data();
    std::size_t n = text.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    // Built in a register: a short memcpy into a word stalls on the byte stores it forwards from.
    std::uint64_t tail = 0;
    for (std::size_t i = 0; i < n; ++i)
        tail |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
}
