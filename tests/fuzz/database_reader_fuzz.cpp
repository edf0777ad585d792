// libFuzzer harness for the database reader: any bytes must load cleanly or fail with a check's message.
// Not part of the CMake build (it needs clang's libFuzzer). From the repository root:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc
//       tests/fuzz/database_reader_fuzz.cpp src/xref/*.cpp src/scan/*.cpp src/os/*.cpp -o database_reader_fuzz
//   ./database_reader_fuzz -max_total_time=300
#include "xref/database_file.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    XrefDatabase db;
    auto failure = readDatabase(db, std::span(data, size));
    if (failure && failure->message.empty()) __builtin_trap();
    // Whatever was kept must be usable: ordered, and every reference pointing at a loaded file.
    std::uint32_t index;
    db.search("main", index);
    for (const TokenEntry* entry : db.identifiers())
        for (Reference r : entry->occurrences.values())
            if (fileIndex(r) >= db.fileCount()) __builtin_trap();
    return 0;
}
