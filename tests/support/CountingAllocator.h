#pragma once

// Replaces the program's global allocator with one that counts every allocation, so tests and
// benchmarks can show a path allocates nothing. Include it in exactly one source file of a
// test or benchmark program; the array and nothrow forms forward to these by default.

// GCC cannot see that the replacement new and delete belong together once they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace crowdbus::support {

inline std::atomic<std::size_t> g_Allocations{0};

inline std::size_t AllocationCount() {
    return g_Allocations.load(std::memory_order_relaxed);
}

}  // namespace crowdbus::support

// Kept out of line: inlined, the optimiser pairs free() with the new at a call site and warns.
[[gnu::noinline]] void* operator new(std::size_t size) {
    crowdbus::support::g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* block) noexcept {
    std::free(block);
}
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
