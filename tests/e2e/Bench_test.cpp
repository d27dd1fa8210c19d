// The bench mode of the shipped executable: it plays the same game as the headless demo and
// prints one row of costs per level after the levels' own lines.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/GameProcess.h"

namespace {

using namespace gametest;

struct BenchRow {
    int level = 0;
    double gameSeconds = 0, realtime = 0, worstMs = 0, p99Ms = 0, medianMs = 0, allocsPerFrame = 0;
    long long allocatingFrames = 0;
    double msPerSecond = 0, buildMs = 0;
};

std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

std::vector<BenchRow> Rows(const std::string& out) {
    std::vector<BenchRow> rows;
    std::istringstream in(out);
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("level ", 0) == 0 && line.find("realtime") != std::string::npos) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        BenchRow r;
        char mips[32] = {};
        if (std::sscanf(line.c_str(), "%d %lf %lfx %lf %lf %lf %lf %lld %31s %lf %lf", &r.level,
                        &r.gameSeconds, &r.realtime, &r.worstMs, &r.p99Ms, &r.medianMs, &r.allocsPerFrame,
                        &r.allocatingFrames, mips, &r.msPerSecond, &r.buildMs) == 11)
            rows.push_back(r);
    }
    return rows;
}

TEST(Bench, PlaysTheDemoAndReportsEachLevel) {
    const fs::path plainData = FreshDir("bench-plain");
    const Result plain =
        RunGame({"--headless", "--autoplay", "--levels", "2", "--data-dir", plainData.string()});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const fs::path benchData = FreshDir("bench-run");
    const Result bench = RunGame({"--bench", "--levels", "2", "--data-dir", benchData.string()});
    ASSERT_EQ(bench.exitCode, 0) << bench.err;

    // Measuring changes nothing in the game: the same levels play the same way.
    const std::vector<std::string> levels = Lines(plain.out, "level ");
    ASSERT_EQ(levels.size(), 2u) << plain.out;
    std::vector<std::string> benchLevels;
    for (const std::string& line : Lines(bench.out, "level "))
        if (line.find("boarded") != std::string::npos) benchLevels.push_back(line);
    EXPECT_EQ(benchLevels, levels) << bench.out;

    const std::vector<BenchRow> rows = Rows(bench.out);
    ASSERT_EQ(rows.size(), 2u) << bench.out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const BenchRow& r = rows[i];
        SCOPED_TRACE(r.level);
        EXPECT_EQ(r.level, static_cast<int>(i) + 1);
        // The level's game time covers its drive, which its own line gives.
        double driven = 0;
        ASSERT_EQ(
            std::sscanf(levels[i].substr(levels[i].rfind(", ", levels[i].find(" s, upgrades")) + 2).c_str(),
                        "%lf", &driven),
            1);
        EXPECT_GT(r.gameSeconds, driven);
        EXPECT_LT(r.gameSeconds, driven + 10.0);
        EXPECT_GT(r.realtime, 0.0);
        EXPECT_GT(r.medianMs, 0.0);
        EXPECT_LE(r.medianMs, r.p99Ms);
        EXPECT_LE(r.p99Ms, r.worstMs);
        EXPECT_GE(r.allocsPerFrame, 0.0);
        EXPECT_GT(r.buildMs, 0.0);
        // Wall per game second and the real-time factor are two views of one figure, equal up to
        // the rounding of the printed columns (the factor is a whole number, ms/s has two decimals).
        const double printedError = 0.5 / r.realtime + 0.005 / r.msPerSecond;
        EXPECT_NEAR(r.msPerSecond * r.realtime, 1000.0, 1000.0 * printedError * 1.05 + 1.0);
    }
    const std::vector<std::string> summary = Lines(bench.out, "bench: median realtime");
    ASSERT_EQ(summary.size(), 1u) << bench.out;
    long peakKb = 0;
    ASSERT_NE(summary[0].find("peak RSS"), std::string::npos);
    ASSERT_EQ(std::sscanf(summary[0].c_str() + summary[0].find("peak RSS"), "peak RSS %ld kB", &peakKb), 1);
    EXPECT_GT(peakKb, 1000);
}

}  // namespace
