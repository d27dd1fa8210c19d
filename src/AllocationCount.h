#pragma once

#include <cstdint>

namespace crowdbus {

// Heap blocks taken through global operator new since the process started. The executable
// replaces the global allocator with one that counts; the counter is a single relaxed add.
std::uint64_t AllocationCount();

}  // namespace crowdbus
