#include "platform/app/FrameStats.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PercentileCase {
    std::vector<double> frames;
    double fraction;
    double expected;
};

class Percentiles : public ::testing::TestWithParam<PercentileCase> {};

TEST_P(Percentiles, AreTheNearestRank) {
    engine::FrameStats stats(16);
    for (double ms : GetParam().frames) stats.Add(ms);
    EXPECT_DOUBLE_EQ(stats.Percentile(GetParam().fraction), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    FrameStats, Percentiles,
    ::testing::Values(PercentileCase{{}, 0.99, 0.0}, PercentileCase{{4.0}, 0.5, 4.0},
                      // Out of order on purpose: the frames are not sorted as they arrive.
                      PercentileCase{{5, 1, 4, 2, 3}, 0.5, 3.0}, PercentileCase{{5, 1, 4, 2, 3}, 0.0, 1.0},
                      PercentileCase{{5, 1, 4, 2, 3}, 1.0, 5.0}, PercentileCase{{5, 1, 4, 2, 3}, 0.8, 4.0},
                      PercentileCase{{1, 1, 1, 1, 1, 1, 1, 1, 1, 9}, 0.9, 1.0},
                      PercentileCase{{1, 1, 1, 1, 1, 1, 1, 1, 1, 9}, 0.95, 9.0}));

TEST(FrameStats, TotalsCountFramesPastTheCapacityAndClearForgetsThem) {
    engine::FrameStats stats(2);
    stats.Add(1.0);
    stats.Add(2.0);
    stats.Add(7.0);
    EXPECT_EQ(stats.Count(), 3u);
    EXPECT_DOUBLE_EQ(stats.TotalMs(), 10.0);
    EXPECT_DOUBLE_EQ(stats.WorstMs(), 7.0);
    // The percentile sees only the kept frames; asking for it leaves them as they were.
    EXPECT_DOUBLE_EQ(stats.Percentile(1.0), 2.0);
    EXPECT_DOUBLE_EQ(stats.Percentile(0.5), 1.0);
    stats.Clear();
    EXPECT_EQ(stats.Count(), 0u);
    EXPECT_DOUBLE_EQ(stats.WorstMs(), 0.0);
    EXPECT_DOUBLE_EQ(stats.Percentile(0.5), 0.0);
    stats.Add(3.0);
    EXPECT_DOUBLE_EQ(stats.Percentile(0.5), 3.0);
}

TEST(FrameStats, PeakResidentMemoryIsReported) {
    // Linux names it in /proc/self/status; a running test process is well over a megabyte.
    EXPECT_GT(engine::PeakResidentKb(), 1000);
}

TEST(FrameStats, InstructionCounterCountsUpOrSaysItCannot) {
    engine::InstructionCounter counter;
    if (!counter.Available()) {
        EXPECT_EQ(counter.Read(), 0u);
        GTEST_SKIP() << "no performance counters allowed here";
    }
    const auto before = counter.Read();
    volatile double sink = 0;
    for (int i = 0; i < 10000; ++i) sink = sink + i;
    EXPECT_GT(counter.Read(), before + 10000);
}

}  // namespace
