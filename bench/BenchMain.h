#pragma once

// The main of a benchmark program: the game's types are registered first, as the game does.

#include <benchmark/benchmark.h>

#include "flow/boot/RegisterAllTypes.h"
#include "platform/render/gl/RegisterTypes.h"

namespace crowdbus::bench {

inline int RunBenchmarks(int argc, char** argv) {
    crowdbus::RegisterAllTypes(&engine::gl::RegisterTypes);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace crowdbus::bench

#define CROWDBUS_BENCHMARK_MAIN()                            \
    int main(int argc, char** argv) {                        \
        return ::crowdbus::bench::RunBenchmarks(argc, argv); \
    }
