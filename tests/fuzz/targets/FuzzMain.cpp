// One fuzzer per entry; CROWDBUS_FUZZ_ENTRY names it (see tests/fuzz/CMakeLists.txt).
#include <cstdlib>

#include "FuzzEntries.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    // Millions of expected error lines would only slow the run down.
    engine::Log::SetConsoleEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!fuzz::CROWDBUS_FUZZ_ENTRY(data, size)) std::abort();
    return 0;
}
