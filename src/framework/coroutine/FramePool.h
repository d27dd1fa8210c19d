#pragma once

#include <cstddef>

namespace MOLVE::Coroutine {

// Storage for routine frames, kept by the current world and reused by size, so a routine started
// every few frames (a timer) takes nothing from the heap once as many were alive at once before.
// A frame made with no world, or bigger than the pool's largest size, comes from the heap as usual.
// A frame may outlive the world whose pool it came from (an unstarted routine kept elsewhere): the
// pool's storage then stays until its last frame is given back.
namespace FramePool {

void* Allocate(std::size_t size);
void Free(void* frame) noexcept;

// Blocks held by the current world's pool, in use or free (0 without a world or pool).
std::size_t BlockCount();

}  // namespace FramePool

}  // namespace MOLVE::Coroutine
