// This file replaces the global allocator to count allocations; GCC cannot see that the
// replacement new and delete belong together once they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> g_Allocations{0};
}

namespace leaves_test {
std::size_t AllocationCount() {
    return g_Allocations.load(std::memory_order_relaxed);
}
}  // namespace leaves_test

// The array and nothrow forms forward to these by default.
void* operator new(std::size_t size) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
