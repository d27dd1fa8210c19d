// What the game reports to analytics, seen through its log, its store and `crowdbus --events`.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "support/GameProcess.h"

namespace {

using namespace gametest;
namespace fs = std::filesystem;

// Starts the game a second time with `--events` on the same data folder and parses its output as
// one JSON object per line. Text after the last newline is dropped, and a malformed line throws,
// which fails the calling test.
std::vector<nlohmann::json> QueuedEvents(const fs::path& data) {
    const Result r = RunGame({"--events", "--data-dir", data.string()}, {}, 30);
    // EXPECT, because gtest's ASSERT macros need a function that returns void.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<nlohmann::json> events;
    std::size_t start = 0;
    for (std::size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
        events.push_back(nlohmann::json::parse(r.out.substr(start, end - start)));
    return events;
}

// Steps on by one character after a match, so overlapping matches count too: "aa" occurs twice in
// "aaa".
int Occurrences(const std::string& text, const std::string& needle) {
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

TEST(Analytics, TheFirstLaunchIsReportedOncePerInstall) {
    const fs::path data = FreshDir("analytics-first");
    for (int run = 0; run < 2; ++run) {
        // The log keeps the earlier runs' lines; this run's come after them.
        const std::size_t before = ReadText(data / "crowdbus.log").size();
        const Result r = RunGame({"--headless", "--frames", "600", "--data-dir", data.string()}, {}, 60);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string log = ReadText(data / "crowdbus.log").substr(before);
        EXPECT_EQ(Occurrences(log, "===>GADesignEvent:PlayerFirstLoadGame"), run == 0 ? 1 : 0) << log;
    }
    // With exceptions off, a broken store parses to a discarded value, which the next check turns
    // into a plain failure.
    const nlohmann::json prefs = nlohmann::json::parse(ReadText(data / "prefs.json"), nullptr, false);
    ASSERT_TRUE(prefs.is_object());
    EXPECT_EQ(prefs["values"]["FirstInitGAPrefKey"]["value"], 1) << prefs.dump();
    int firstLoads = 0, dimensions = 0, starts = 0;
    // Runs on across both launches: the second session continues the numbering instead of starting
    // again at 1.
    long long expected = 1;
    for (const auto& e : QueuedEvents(data)) {
        EXPECT_EQ(e["seq"].get<long long>(), expected++) << e.dump();
        // The type is compared first because `e` is const: looking up a key it lacks is undefined
        // in nlohmann::json, and `&&` keeps `event_id` from being read on other events.
        firstLoads += e["type"] == "design" && e["event_id"] == "PlayerFirstLoadGame";
        dimensions += e["type"] == "custom_dimension" && e["dimension01"] == "new_user_tag";
        starts += e["type"] == "session_start";
    }
    EXPECT_EQ(firstLoads, 1);
    EXPECT_EQ(dimensions, 1);
    EXPECT_EQ(starts, 2);
    fs::remove_all(data);
}

TEST(Analytics, EventsRecordedBeforeAKillAreStillQueued) {
    const fs::path data = FreshDir("analytics-kill");
    // A collector nobody listens on: nothing is sent, everything waits in the queue.
    GameProcess game({"--headless", "--autoplay", "--levels", "50", "--collector", "http://127.0.0.1:9",
                      "--data-dir", data.string()});
    ASSERT_TRUE(WaitForText(data / "crowdbus.log", "===>GAProgressEvent:Complete_002", 60)) << game.Err();
    // Killed once the next level has begun: the writer thread has had the complete panel's time to
    // commit the event, which a loaded machine stretches along with the game's frames, where a fixed
    // pause does not.
    ASSERT_TRUE(WaitForText(data / "crowdbus.log", "===>GAProgressEvent:Start_003", 60)) << game.Err();
    // SIGKILL cannot be caught, so no shutdown code gets to flush: whatever is read back next was
    // already stored.
    game.Stop(SIGKILL);
    const std::vector<nlohmann::json> events = QueuedEvents(data);
    bool completed = false;
    for (std::size_t i = 0; i < events.size(); ++i) {
        // The queue must start at 1 without a gap, so the event at index 0 has seq 1.
        EXPECT_EQ(events[i]["seq"].get<long long>(), static_cast<long long>(i + 1));
        completed |= events[i]["type"] == "progression" && events[i]["status"] == "Complete" &&
                     events[i]["progression01"] == "Level_002";
    }
    EXPECT_TRUE(completed) << events.size() << " events";
    EXPECT_NE(ReadText(data / "crowdbus.log").find("cannot be reached"), std::string::npos);
    fs::remove_all(data);
}

TEST(Analytics, EachRemoteConfigurationUpdateLogsOnePavingLine) {
    const fs::path data = FreshDir("analytics-paving");
    const fs::path config = data / "remote_config.json";
    const fs::path log = data / "crowdbus.log";
    std::ofstream(config) << R"({"Paving": "Stone"})";
    // The frame count is only a high ceiling, so that the run outlasts the edits below; Stop ends
    // it.
    GameProcess game({"--headless", "--frames", "2000000", "--data-dir", data.string()});
    ASSERT_TRUE(WaitForText(log, "Paving:Stone", 30)) << game.Err();
    // The temporary stream closes at the end of the statement, so the text is flushed before the
    // wait begins.
    std::ofstream(config, std::ios::trunc) << "{ this is not json";
    // Waiting for the refusal keeps the next write from replacing the broken text before the game
    // has read it.
    ASSERT_TRUE(WaitForText(log, "is not a JSON object; it is ignored", 30));
    std::ofstream(config, std::ios::trunc) << R"({"Paving": "Brick", "Other": 1})";
    ASSERT_TRUE(WaitForText(log, "Paving:Brick", 30));
    game.Stop();
    const std::string text = ReadText(log);
    // Stone and Brick give one line each; the broken text and the extra "Other" key add none.
    EXPECT_EQ(Occurrences(text, "Paving:"), 2) << text;
    fs::remove_all(data);
}

}  // namespace
