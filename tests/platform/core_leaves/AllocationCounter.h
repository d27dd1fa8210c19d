#pragma once

#include <cstddef>

namespace leaves_test {

// Number of global operator new calls so far in this test program (the operators are replaced in
// AllocationCounter.cpp). Compare two readings around the code under test.
std::size_t AllocationCount();

}  // namespace leaves_test
