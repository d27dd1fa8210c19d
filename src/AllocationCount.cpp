#include "AllocationCount.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// GCC cannot see that the replacement new and delete belong together once they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<std::uint64_t> g_Allocations{0};

}  // namespace

namespace crowdbus {

std::uint64_t AllocationCount() {
    return g_Allocations.load(std::memory_order_relaxed);
}

}  // namespace crowdbus

// The array and nothrow forms forward to these by default; over-aligned blocks keep the
// library's own functions and are not counted (the game makes none per frame).
[[gnu::noinline]] void* operator new(std::size_t size) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* block) noexcept {
    std::free(block);
}
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
