// libFuzzer harness for the database reader: any bytes must load cleanly or fail with a message.
// Not part of the CMake build (it needs clang's libFuzzer). From the repository root:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc
//       tests/fuzz/database_reader_fuzz.cpp src/xref/*.cpp src/tv/collections.cpp src/app/services.cpp
//       src/os/free_memory.cpp src/os/file_status.cpp -o database_reader_fuzz
//   ./database_reader_fuzz -max_total_time=300
#include "app/services.h"
#include "xref/model.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = [] {
        setErrorReporter([](std::string_view) {});
        setFreeHeapOverride(std::int64_t{1} << 40);
        updateFreeHeap();
        return true;
    }();
    (void)ready;
    XrefDatabase db;
    db.load(std::span(data, size));
    // Whatever was kept must be usable: ordered, and every reference pointing at a loaded file.
    ccIndex index;
    db.search("main", index);
    for (ccIndex i = 0; i < db.getCount(); ++i)
        for (Reference r : db.entry(i)->occurrences.values())
            if (fileIndex(r) >= static_cast<std::uint32_t>(db.files->getCount())) __builtin_trap();
    return 0;
}
