// Lets a test scan and load: the driver and the loader end the process when the free-memory figure is low.
#pragma once

#include "app/services.h"

#include <cstdint>

inline void assumeAmpleFreeHeap() {
    setFreeHeapOverride(std::int64_t{1} << 30);
    updateFreeHeap();
}
