// The autoplay demo end to end: the real executable, the real content, the bot's touches.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The status is the exit code, or -1 when the pipe could not be opened or the command did not exit
// normally.
struct GameRun {
    int status = -1;
    std::string out;
    std::vector<std::string> levelLines;
};

// Process id and name keep the directories of parallel runs apart; old content is wiped so that a
// run starts with nothing stored.
fs::path FreshDir(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("crowdbus-autoplay-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Standard output only: the per-level lines and the summary depend on the seed alone.
GameRun Play(const fs::path& dataDir, int levels, int seed) {
    const std::string command = std::string("'") + CROWDBUS_BINARY + "' --headless --autoplay --levels " +
                                std::to_string(levels) + " --seed " + std::to_string(seed) + " --data-dir '" +
                                dataDir.string() + "' 2>/dev/null";
    GameRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    // A longer line arrives in pieces, which the loop joins up again in `out`; lines are split
    // only afterwards.
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.out += buffer;
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("level ", 0) == 0) run.levelLines.push_back(line);
    return run;
}

// "money +D -> T" of a level line.
bool MoneyOf(const std::string& line, int& delta, int& total) {
    // %d takes the plus sign as well: "money +30 -> 150" gives a delta of 30 and a total of 150.
    const std::size_t at = line.find("money ");
    return at != std::string::npos && std::sscanf(line.c_str() + at, "money %d -> %d", &delta, &total) == 2;
}

// The stored int values of the key-value store.
std::map<std::string, int> Stored(const fs::path& dataDir) {
    std::ifstream in(dataDir / "prefs.json");
    // With exceptions off, a missing or broken file parses to a discarded value, which is no
    // object, so the result is an empty map.
    const nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
    std::map<std::string, int> values;
    if (!file.is_object() || !file.contains("values")) return values;
    for (const auto& [key, entry] : file["values"].items())
        if (entry.value("type", "") == "int") values[key] = entry.value("value", 0);
    return values;
}

}  // namespace

TEST(Autoplay, ThirtyLevelsAreWonAndCollectedAndTheSameSeedPrintsTheSameLines) {
    // Each run has its own store, so the two can play at once and neither continues the other's
    // progress.
    const fs::path a = FreshDir("a"), b = FreshDir("b");
    GameRun first, second;
    std::thread other([&] { second = Play(b, 30, 1); });
    first = Play(a, 30, 1);
    // Joined before anything is read or asserted: `second` is written by the other thread, and an
    // ASSERT returning earlier would destroy a thread still joinable, which ends the program.
    other.join();

    ASSERT_EQ(first.status, 0) << first.out;
    ASSERT_EQ(first.levelLines.size(), 30u) << first.out;
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(first.levelLines[i].rfind("level " + std::to_string(i + 1) + ": boarded ", 0), 0u)
            << first.levelLines[i];
    EXPECT_EQ(first.out, second.out);

    // Nobody is delivered who did not board first; traps only ever make the difference larger.
    for (const std::string& line : first.levelLines) {
        int level = 0, boarded = -1, delivered = -1;
        ASSERT_EQ(
            std::sscanf(line.c_str(), "level %d: boarded %d, delivered %d", &level, &boarded, &delivered), 3)
            << line;
        EXPECT_GE(boarded, delivered) << line;
    }

    // Between levels the bot buys through the upgrade buttons whenever it can afford one.
    bool bought = false;
    // A line lacking "upgrades bought 0 " counts as a purchase, and one such line is enough.
    for (const std::string& line : first.levelLines)
        bought = bought || line.find("upgrades bought 0 ") == std::string::npos;
    EXPECT_TRUE(bought) << first.out;

    // The stored number is the last level completed, so 30 after thirty; the restart test below
    // goes on with level 3 after a stored 2.
    EXPECT_EQ(Stored(a)["Level"], 30);
    fs::remove_all(a);
    fs::remove_all(b);
}

TEST(Autoplay, MoneyLevelAndUpgradesSurviveARestart) {
    const fs::path dir = FreshDir("restart");
    const GameRun before = Play(dir, 2, 5);
    ASSERT_EQ(before.status, 0) << before.out;
    ASSERT_EQ(before.levelLines.size(), 2u) << before.out;
    std::map<std::string, int> stored = Stored(dir);
    EXPECT_EQ(stored["Level"], 2);
    // operator[] reads a missing key as 0, so an upgrade never bought adds nothing; at least one
    // must have been.
    EXPECT_GT(stored["Length"] + stored["Width"] + stored["Income"], 0);

    // Same directory, new process: only what was written to disk can carry over.
    const GameRun after = Play(dir, 1, 5);
    ASSERT_EQ(after.status, 0) << after.out;
    ASSERT_EQ(after.levelLines.size(), 1u) << after.out;
    // The stored level number goes on: the third level is played next.
    EXPECT_EQ(after.levelLines[0].rfind("level 3: ", 0), 0u) << after.levelLines[0];

    int delta = 0, totalBefore = 0, totalAfter = 0;
    ASSERT_TRUE(MoneyOf(before.levelLines[1], delta, totalBefore));
    ASSERT_TRUE(MoneyOf(after.levelLines[0], delta, totalAfter));
    // A level line gives the change and the resulting balance, so subtracting leaves the balance
    // before it: for +30 -> 150 that is 120.
    EXPECT_EQ(totalAfter - delta, totalBefore) << "the balance did not carry over";

    EXPECT_EQ(totalAfter, Stored(dir)["Money"]);
    // Upgrade levels carry over too, and only ever rise.
    std::map<std::string, int> later = Stored(dir);
    for (const char* upgrade : {"Length", "Width", "Income"})
        EXPECT_GE(later[upgrade], stored[upgrade]) << upgrade;
    fs::remove_all(dir);
}

TEST(Autoplay, TooFewFramesToCollectTheLevelsIsAFailure) {
    const fs::path dir = FreshDir("short");
    // 300 frames are meant to run out before two levels are collected. Exactly 1 is required
    // below, since a crash would show as a signal or another code.
    const std::string command = std::string("'") + CROWDBUS_BINARY +
                                "' --headless --autoplay --levels 2 --frames 300 --data-dir '" +
                                dir.string() + "' >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    fs::remove_all(dir);
}
