// Recording one analytics event on the frame thread: the JSON text is built and handed to the
// writer thread, which commits it to the SQLite queue. Goal: under 5 us, and no allocation but
// the event's own text.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../tests/support/CountingAllocator.h"
#include "BenchMain.h"
#include "platform/core/World.h"
#include "platform/services/analytics/PipelineAnalytics.h"

namespace {

void BM_RecordDesignEvent(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("crowdbus-analytics-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        engine::World world;
        engine::PipelineSettings settings;
        settings.queuePath = (dir / "analytics.db").string();
        auto service = std::make_unique<engine::PipelineAnalytics>(settings);
        engine::PipelineAnalytics& analytics = *service;
        engine::AnalyticsService::Install(std::move(service));
        const std::string id = "PlayerFirstLoadGame";
        for (int i = 0; i < 1000; ++i) analytics.AddDesignEvent(id);  // buffers at their working size
        analytics.Flush();
        const std::size_t before = crowdbus::support::AllocationCount();
        std::size_t events = 0;
        for (auto _ : state) {
            analytics.AddDesignEvent(id);
            ++events;
        }
        state.counters["allocs/event"] = benchmark::Counter(
            static_cast<double>(crowdbus::support::AllocationCount() - before) / static_cast<double>(events));
        analytics.Flush();  // outside the timed loop
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RecordDesignEvent)->Unit(benchmark::kMicrosecond);

}  // namespace

CROWDBUS_BENCHMARK_MAIN()
