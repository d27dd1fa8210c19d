// How one level gives way to the next, through the game a player runs: the order of the levels
// around the end of the authored list, and what the screen shows while a level changes.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/GameProcess.h"

namespace {

using namespace gametest;

struct LevelLine {
    int level = 0;
    double seconds = 0;
};

// "level N: ... , S s, upgrades ..." lines of the autoplay run.
std::vector<LevelLine> LevelLines(const std::string& out) {
    std::vector<LevelLine> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        LevelLine parsed;
        if (std::sscanf(line.c_str(), "level %d:", &parsed.level) != 1) continue;
        const std::size_t end = line.find(" s, upgrades");
        const std::size_t start = line.rfind(", ", end);
        if (end == std::string::npos || start == std::string::npos) continue;
        parsed.seconds = std::stod(line.substr(start + 2, end - start - 2));
        lines.push_back(parsed);
    }
    return lines;
}

int StoredInt(const fs::path& data, const std::string& key) {
    const nlohmann::json file = nlohmann::json::parse(ReadText(data / "prefs.json"), nullptr, false);
    if (!file.is_object() || !file.contains("values") || !file["values"].contains(key)) return -1;
    return file["values"][key].value("value", -1);
}

void StoreLevel(const fs::path& data, int level) {
    const nlohmann::json file = {{"format", "crowdbus-kvstore"},
                                 {"version", 1},
                                 {"values", {{"Level", {{"type", "int"}, {"value", level}}}}}};
    std::ofstream(data / "prefs.json") << file.dump();
}

// The share of the picture (every other pixel) taken by its most common colour, channels in steps of 8.
double DominantShare(const Image& image) {
    std::map<int, int> counts;
    int all = 0;
    for (int y = 0; y < image.height; y += 2)
        for (int x = 0; x < image.width; x += 2) {
            const Rgb c = image.At(x, y);
            ++counts[(c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3)];
            ++all;
        }
    int most = 0;
    for (const auto& [colour, n] : counts) most = std::max(most, n);
    return all > 0 ? static_cast<double>(most) / all : 1.0;
}

// The mean channel difference between two pictures of one size (every other pixel), 0 to 255.
double MeanChange(const Image& a, const Image& b) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < a.height; y += 2)
        for (int x = 0; x < a.width; x += 2) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            n += 3;
        }
    return n > 0 ? sum / n : 0;
}

// Thirty entries: stored level 28 plays entries 28 and 29, then entry 0 (the first, short level)
// as level 31 and entry 1 as level 32.
TEST(LevelFlow, AfterTheLastEntryTheNextLevelIsTheFirstEntryAndTheLevelNumberGoesOn) {
    const fs::path data = FreshDir("wrap");
    StoreLevel(data, 28);
    const Result run =
        RunGame({"--headless", "--autoplay", "--levels", "4", "--data-dir", data.string()}, {}, 120);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<LevelLine> lines = LevelLines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)].level, 29 + i) << run.out;
    // The last entry is the longest road; the first is less than half of it.
    EXPECT_GT(lines[1].seconds, 45.0) << run.out;
    EXPECT_LT(lines[2].seconds, lines[1].seconds * 0.55) << "level 31 replayed the last entry\n" << run.out;
    EXPECT_LT(lines[3].seconds, lines[1].seconds * 0.6) << run.out;

    // A fresh run's first level is the same entry.
    const fs::path fresh = FreshDir("wrap-fresh");
    const Result first =
        RunGame({"--headless", "--autoplay", "--levels", "1", "--data-dir", fresh.string()}, {}, 60);
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    const std::vector<LevelLine> firstLines = LevelLines(first.out);
    ASSERT_EQ(firstLines.size(), 1u) << first.out;
    EXPECT_NEAR(lines[2].seconds, firstLines[0].seconds, firstLines[0].seconds * 0.25)
        << run.out << first.out;

    EXPECT_EQ(StoredInt(data, "Level"), 32);
    fs::remove_all(data);
    fs::remove_all(fresh);
}

// Watches the window through the first level change of an autoplayed game: every picture the
// server shows is a level (never the empty world between two), and the change is a dissolve,
// not a cut.
TEST(LevelFlow, TheFirstLevelDissolvesIntoTheSecondWithNoBlankPicture) {
    VirtualDisplay display;
    ASSERT_TRUE(display.Ok()) << display.Error();
    const fs::path data = FreshDir("transition");
    // No ad between the two: its card comes and goes in a step or two on a loaded machine, and it is
    // the level change that is watched here.
    GameProcess game({"--autoplay", "--levels", "2", "--ads", "off", "--data-dir", data.string()},
                     display.GameEnv());
    ASSERT_TRUE(display.WaitForWindow(game.Pid())) << game.Err();
    // Past the loading bar and into the first level.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    ASSERT_TRUE(game.Running());

    Image previous, held, last;
    std::vector<double> shares, changes;
    int changedAt = -1;
    // The bot's first level takes some 30 s; a loaded machine takes pictures far more slowly, and
    // the loop ends once enough of them follow the change.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    while (std::chrono::steady_clock::now() < deadline && game.Running()) {
        const Image shot = display.WindowShot();
        if (shot.Empty()) continue;
        shares.push_back(DominantShare(shot));
        if (changedAt >= 0 && shares.back() > 0.75) SavePng(ArtefactPath("e2e_level_change_blank.png"), shot);
        changes.push_back(previous.Empty() ? 0.0 : MeanChange(previous, shot));
        previous = shot;
        const int index = static_cast<int>(shares.size()) - 1;
        if (changedAt < 0 && StoredInt(data, "Level") == 1) {
            changedAt = index;
            held = shot;
        }
        last = shot;
        // Well after the level number moved on, the next level has settled.
        if (changedAt >= 0 && index - changedAt >= 60) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    game.Stop();
    ASSERT_GE(changedAt, 0) << "the first level was never collected (" << shares.size() << " pictures)";
    SavePng(ArtefactPath("e2e_level_change_before.png"), held);
    SavePng(ArtefactPath("e2e_level_change_after.png"), last);
    ASSERT_GE(static_cast<int>(shares.size()), changedAt + 60);
    // From the complete panel to the next level: a level is at most some 60% asphalt, while the
    // empty world between two levels is over 80% one colour.
    const int from = std::max(0, changedAt - 30);
    const double worstShare = *std::max_element(shares.begin() + from, shares.end());
    EXPECT_LT(worstShare, 0.75) << "a picture was mostly one colour: e2e_level_change_blank.png";
    // Around the change pictures come a few frames apart; a dissolve moves a little between two of
    // them, a cut all at once. A slow machine draws the dissolve in fewer, larger steps, but even
    // then no one step is most of the way from the one level to the other.
    const double worstChange =
        *std::max_element(changes.begin() + std::max(0, changedAt - 10), changes.end());
    const double wholeChange = MeanChange(held, last);
    EXPECT_LT(worstChange, std::max(40.0, 0.8 * wholeChange)) << "whole change " << wholeChange;
    // And the screen did move on to another level.
    EXPECT_GT(wholeChange, 10.0);
    fs::remove_all(data);
}

}  // namespace
