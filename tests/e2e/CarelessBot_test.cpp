// The careless bot through the shipped executable: it plays every authored level to the end, its
// lines depend on the seed alone, and its driving is not the good bot's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/GameProcess.h"

namespace {

using namespace gametest;

std::vector<std::string> LevelLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("level ", 0) == 0) lines.push_back(line);
    return lines;
}

// The authored levels the game plays in order: Levels/Level01.json and on.
// "Level<digits>.json" (std::regex trips a false uninitialised warning of the sanitizer build).
bool IsLevelFile(const std::string& name) {
    const std::size_t prefix = 5, suffix = 5;  // "Level", ".json"
    if (name.size() <= prefix + suffix || name.rfind("Level", 0) != 0 ||
        name.compare(name.size() - suffix, suffix, ".json") != 0)
        return false;
    return std::all_of(name.begin() + prefix, name.end() - suffix,
                       [](char c) { return c >= '0' && c <= '9'; });
}

int AuthoredLevels() {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(CROWDBUS_ASSETS_DIR) / "Resources" / "Levels"))
        if (IsLevelFile(entry.path().filename().string())) ++count;
    return count;
}

Result Play(const std::string& bot, int levels, int seed, const std::string& name) {
    const fs::path data = FreshDir(name);
    std::vector<std::string> args{"--headless", "--autoplay"};
    if (!bot.empty()) args.push_back(bot);
    for (const std::string& a : {std::string("--levels"), std::to_string(levels), std::string("--seed"),
                                 std::to_string(seed), std::string("--data-dir"), data.string()})
        args.push_back(a);
    Result result = RunGame(args, {}, 240);
    fs::remove_all(data);
    return result;
}

struct LineFigures {
    int level = 0, boarded = 0, delivered = 0, stations = 0, peak = 0;
    double multiplier = 0;
    int reward = 0;
};

bool Parse(const std::string& line, LineFigures& f) {
    return std::sscanf(line.c_str(),
                       "level %d: boarded %d, delivered %d, stations %d, peak aboard %d, multiplier x%lf, "
                       "reward %d",
                       &f.level, &f.boarded, &f.delivered, &f.stations, &f.peak, &f.multiplier,
                       &f.reward) == 7;
}

}  // namespace

TEST(CarelessBot, WinsEveryLevelTheSameWayForOneSeedAndDrivesUnlikeTheGoodBot) {
    const int levels = AuthoredLevels();
    ASSERT_GE(levels, 3);
    // Every level once; the repeat, the other seed and the good bot over the first few, which tell
    // them apart as well and keep the test short under the sanitizers.
    const int compared = std::min(levels, 10);
    Result careless, again, otherSeed, good;
    std::thread a([&] { again = Play("careless", compared, 3, "careless-again"); });
    std::thread b([&] { otherSeed = Play("careless", 3, 4, "careless-seed4"); });
    std::thread c([&] { good = Play("", compared, 3, "good"); });
    careless = Play("careless", levels, 3, "careless");
    a.join();
    b.join();
    c.join();

    ASSERT_FALSE(careless.timedOut);
    ASSERT_EQ(careless.exitCode, 0) << careless.err;
    const std::vector<std::string> lines = LevelLines(careless.out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(levels)) << careless.out;
    for (int i = 0; i < levels; ++i) {
        LineFigures f;
        ASSERT_TRUE(Parse(lines[i], f)) << lines[i];
        EXPECT_EQ(f.level, i + 1) << lines[i];
        // Won and collected: the complete panel's multiplier row was reached and paid.
        EXPECT_GE(f.multiplier, 1.0) << lines[i];
        EXPECT_GT(f.reward, 0) << lines[i];
        EXPECT_GE(f.boarded, f.delivered) << lines[i];
    }

    // The same seed gives the same lines; another seed drives another way.
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + compared), LevelLines(again.out));
    ASSERT_EQ(otherSeed.exitCode, 0) << otherSeed.err;
    const std::vector<std::string> otherLines = LevelLines(otherSeed.out);
    ASSERT_EQ(otherLines.size(), 3u) << otherSeed.out;
    EXPECT_NE(std::vector<std::string>(lines.begin(), lines.begin() + 3), otherLines);

    // Not looking ahead costs passengers: over those levels it carries fewer than the good bot.
    ASSERT_EQ(good.exitCode, 0) << good.err;
    const std::vector<std::string> goodLines = LevelLines(good.out);
    ASSERT_EQ(goodLines.size(), static_cast<std::size_t>(compared));
    long long carelessBoarded = 0, goodBoarded = 0;
    int differing = 0;
    for (int i = 0; i < compared; ++i) {
        LineFigures c, g;
        ASSERT_TRUE(Parse(lines[i], c));
        ASSERT_TRUE(Parse(goodLines[i], g));
        carelessBoarded += c.boarded;
        goodBoarded += g.boarded;
        if (lines[i] != goodLines[i]) ++differing;
    }
    EXPECT_GT(differing, compared / 2);
    EXPECT_LT(carelessBoarded, goodBoarded);
}
