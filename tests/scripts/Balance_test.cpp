// tools/balance on a small run: both bots play two levels with two seeds into a folder of its own,
// and the report and its plots come out readable; --check turns a failed goal into a failed exit.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/GameProcess.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string out;
};

Outcome Run(const std::string& command) {
    Outcome outcome;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return outcome;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) outcome.out += buffer;
    const int status = pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

bool HavePlotting() {
    return Run("/usr/bin/python3 -c 'import matplotlib'").exitCode == 0;
}

Outcome Balance(const std::string& binary, const fs::path& out, const std::string& more = "") {
    return Run("'" CROWDBUS_SOURCE_DIR "/tools/balance' --binary '" + binary +
               "' --assets '" CROWDBUS_ASSETS_DIR "' --levels 2 --seeds 2 --jobs 4 --out '" + out.string() +
               "' " + more);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The share of a picture's pixels within a few steps of a colour.
double ShareOf(const gametest::Image& image, gametest::Rgb colour) {
    long near = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const gametest::Rgb p = image.At(x, y);
            if (std::abs(p.r - colour.r) + std::abs(p.g - colour.g) + std::abs(p.b - colour.b) < 24) ++near;
        }
    return image.width > 0 ? static_cast<double>(near) / (static_cast<double>(image.width) * image.height)
                           : 0;
}

}  // namespace

TEST(Balance, TwoLevelsTwoSeedsGiveATableWithBothBotsAndThreePlots) {
    if (!HavePlotting()) GTEST_SKIP() << "python3-matplotlib is not installed (scripts/deps installs it)";
    const fs::path out = gametest::FreshDir("balance_small");
    const Outcome run = Balance(CROWDBUS_BINARY, out, "--check");
    // Two levels leave the later levels' goals unchecked; both bots win, so --check passes.
    ASSERT_EQ(run.exitCode, 0) << run.out;

    const std::string report = gametest::ReadText(out / "balance.md");
    ASSERT_NE(report, "") << run.out;
    EXPECT_NE(report.find("✓ The careless bot wins every level with every seed"), std::string::npos)
        << report;
    EXPECT_NE(report.find("✓ The good bot wins every level with every seed"), std::string::npos) << report;
    EXPECT_NE(report.find("seeds 1–2"), std::string::npos) << report;

    // One row per level in the per-level table: "| N | good / careless | ... | R % |". Read with
    // sscanf: std::regex trips a false uninitialised warning of the sanitizer build.
    std::vector<int> levels;
    for (const std::string& line : Lines(report)) {
        int level = 0, delivered[2] = {}, peak[2] = {}, reward[2] = {}, money[2] = {}, ratio = 0, end = 0;
        double stations[2] = {}, multiplier[2] = {};
        if (std::sscanf(line.c_str(),
                        "| %d | %d / %d | %d / %d | %lf / %lf | %lf / %lf | %d / %d | %d / %d | %d %% |%n",
                        &level, &delivered[0], &delivered[1], &peak[0], &peak[1], &stations[0], &stations[1],
                        &multiplier[0], &multiplier[1], &reward[0], &reward[1], &money[0], &money[1], &ratio,
                        &end) != 14 ||
            static_cast<std::size_t>(end) != line.size())
            continue;
        levels.push_back(level);
        // Someone boards and is delivered on every level; the end row pays x1.0 to x2.9.
        EXPECT_GT(delivered[0], 0) << line;
        EXPECT_GT(delivered[1], 0) << line;
        EXPECT_GE(peak[0], 1) << line;
        for (const double m : multiplier) {
            EXPECT_GE(m, 1.0) << line;
            EXPECT_LE(m, 2.9) << line;
        }
        EXPECT_GT(reward[0], 0) << line;
        EXPECT_GT(ratio, 0) << line;
    }
    EXPECT_EQ(levels, (std::vector<int>{1, 2})) << report;
    EXPECT_NE(report.find("The highest end row good play reaches is **×"), std::string::npos) << report;

    for (const char* name : {"reward.png", "multiplier.png", "money.png"}) {
        EXPECT_NE(report.find(std::string("(plots/") + name + ")"), std::string::npos) << name;
        const gametest::Image image = gametest::LoadPng(out / "plots" / name);
        ASSERT_FALSE(image.Empty()) << name;
        EXPECT_GE(image.width, 600) << name;
        EXPECT_GE(image.height, 300) << name;
        // Both bots are drawn, each in its own colour.
        EXPECT_GT(ShareOf(image, {0x1f, 0x77, 0xb4}), 0.0005) << name;
        EXPECT_GT(ShareOf(image, {0xd6, 0x27, 0x28}), 0.0005) << name;
    }
    fs::remove_all(out);
}

TEST(Balance, CheckFailsWhenAGameDoesNotFinishItsLevels) {
    if (!HavePlotting()) GTEST_SKIP() << "python3-matplotlib is not installed (scripts/deps installs it)";
    const fs::path out = gametest::FreshDir("balance_broken");
    // A game that ends at once, without a level played.
    const fs::path game = out / "game";
    std::ofstream(game) << "#!/bin/sh\nexit 1\n";
    fs::permissions(game, fs::perms::owner_all);
    const Outcome checked = Balance(game.string(), out / "report", "--check");
    EXPECT_EQ(checked.exitCode, 1) << checked.out;
    const std::string report = gametest::ReadText(out / "report" / "balance.md");
    EXPECT_NE(report.find("✗ The careless bot wins every level with every seed: not on seed 1"),
              std::string::npos)
        << report;
    // Without --check the report is still written and the run succeeds.
    EXPECT_EQ(Balance(game.string(), out / "report").exitCode, 0);
    fs::remove_all(out);
}
