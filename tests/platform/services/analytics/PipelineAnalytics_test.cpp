#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "TestCollector.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/analytics/EventQueue.h"
#include "platform/services/analytics/PipelineAnalytics.h"
#include "support/GameProcess.h"

namespace {

namespace fs = std::filesystem;
using collectortest::TestCollector;

struct Pipeline {
    explicit Pipeline(const std::string& name, std::string url = "") : dir(gametest::FreshDir(name)) {
        settings.queuePath = (dir / "analytics.db").string();
        settings.remoteConfigPath = (dir / "remote_config.json").string();
        settings.collectorUrl = std::move(url);
        settings.backoffFirst = 0.05;
        settings.backoffLongest = 0.2;
        settings.requestSeconds = 1;
        settings.configSeconds = 0.05f;
    }
    ~Pipeline() { fs::remove_all(dir); }
    engine::PipelineAnalytics& Make() {
        auto service = std::make_unique<engine::PipelineAnalytics>(settings);
        engine::PipelineAnalytics& p = *service;
        engine::AnalyticsService::Install(std::move(service));
        return p;
    }
    fs::path dir;
    engine::PipelineSettings settings;
};

// Sequence number -> how often the collector took it.
std::map<long long, int> Received(TestCollector& c) {
    std::map<long long, int> seen;
    for (const std::string& line : c.Lines()) ++seen[nlohmann::json::parse(line).at("seq").get<long long>()];
    return seen;
}

bool StepUntil(engine::World& world, const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        world.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

TEST(PipelineAnalytics, EveryEventIsAJsonObjectWithTimeSessionUserAndSequence) {
    engine::World world;
    Pipeline p("pipeline-shape");
    engine::PipelineAnalytics& a = p.Make();
    a.Initialize();
    a.SetCustomDimension01("new_user_tag");
    a.AddDesignEvent("PlayerFirstLoadGame");
    a.AddProgressionEvent(engine::ProgressionStatus::Complete, "Level_007");
    a.Flush();
    engine::EventQueue q;
    ASSERT_TRUE(q.Open(p.settings.queuePath));
    std::vector<nlohmann::json> events;
    q.ForEach([&](const engine::EventQueue::Event& e) { events.push_back(nlohmann::json::parse(e.body)); });
    ASSERT_EQ(events.size(), 4u);
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i]["seq"], static_cast<int>(i + 1));
        EXPECT_EQ(events[i]["session"], a.SessionId());
        EXPECT_EQ(events[i]["user"], a.UserId());
        const std::string ts = events[i]["ts"];
        EXPECT_EQ(ts.size(), 24u) << ts;
        EXPECT_EQ(ts.back(), 'Z');
    }
    EXPECT_EQ(events[0]["type"], "session_start");
    EXPECT_EQ(events[1]["dimension01"], "new_user_tag");
    EXPECT_EQ(events[2]["event_id"], "PlayerFirstLoadGame");
    EXPECT_EQ(events[3]["status"], "Complete");
    EXPECT_EQ(events[3]["progression01"], "Level_007");
}

TEST(PipelineAnalytics, TheUserStaysAndTheSequenceGoesOnInTheNextSession) {
    Pipeline p("pipeline-sessions");
    std::string user, session;
    {
        engine::World world;
        engine::PipelineAnalytics& a = p.Make();
        a.Initialize();
        user = a.UserId();
        session = a.SessionId();
    }
    engine::World world;
    engine::PipelineAnalytics& a = p.Make();
    a.Initialize();
    a.Flush();
    EXPECT_EQ(a.UserId(), user);
    EXPECT_NE(a.SessionId(), session);
    engine::EventQueue q;
    ASSERT_TRUE(q.Open(p.settings.queuePath));
    std::vector<std::int64_t> seqs;
    q.ForEach([&](const engine::EventQueue::Event& e) { seqs.push_back(e.seq); });
    EXPECT_EQ(seqs, (std::vector<std::int64_t>{1, 2, 3}));  // start, end, start
}

TEST(PipelineAnalytics, TheCollectorGetsEveryEventOnceAcrossAnOutageAndARestart) {
    TestCollector collector;
    engine::World world;
    Pipeline p("pipeline-outage", collector.Url());
    engine::PipelineAnalytics& a = p.Make();
    engine::LogCapture log;
    for (int i = 0; i < 30; ++i) a.AddDesignEvent("before_" + std::to_string(i));
    ASSERT_TRUE(StepUntil(
        world, [&] { return a.Sent() == 30; }, 10));
    collector.Stop();
    for (int i = 0; i < 30; ++i) a.AddDesignEvent("during_" + std::to_string(i));
    StepUntil(
        world, [] { return false; }, 0.5);
    collector.SetMode(TestCollector::Mode::Error500);
    collector.Restart();
    for (int i = 0; i < 20; ++i) a.AddDesignEvent("error_" + std::to_string(i));
    StepUntil(
        world, [] { return false; }, 0.5);
    collector.SetMode(TestCollector::Mode::Malformed);
    StepUntil(
        world, [] { return false; }, 0.5);
    collector.SetMode(TestCollector::Mode::Accept);
    ASSERT_TRUE(StepUntil(
        world, [&] { return a.Sent() == 80; }, 15))
        << a.Sent();
    const auto seen = Received(collector);
    // Every sequence number arrived; one that arrived twice came in a batch whose answer was
    // lost (the malformed one) and carries the same number, so the collector can drop it.
    ASSERT_EQ(seen.size(), 80u);
    EXPECT_EQ(seen.begin()->first, 1);
    EXPECT_EQ(seen.rbegin()->first, 80);
    std::set<std::string> texts;
    for (const std::string& line : collector.Lines()) texts.insert(line);
    EXPECT_EQ(texts.size(), 80u) << "a duplicate differs from its first copy";
    // One line per kind of failure, not per batch.
    int unreachable = 0, http = 0, malformed = 0;
    for (const auto& e : log.Entries()) {
        unreachable += e.text.find("cannot be reached") != std::string::npos;
        http += e.text.find("HTTP 500") != std::string::npos;
        malformed += e.text.find("not a JSON object") != std::string::npos;
    }
    EXPECT_EQ(unreachable, 1);
    EXPECT_EQ(http, 1);
    EXPECT_EQ(malformed, 1);
    engine::EventQueue q;
    ASSERT_TRUE(q.Open(p.settings.queuePath));
    EXPECT_EQ(q.Count(), 0);
}

TEST(PipelineAnalytics, AFrameNeverWaitsOnAStallingCollector) {
    TestCollector collector;
    collector.SetMode(TestCollector::Mode::Stall);
    engine::World world;
    Pipeline p("pipeline-stall", collector.Url());
    p.settings.requestSeconds = 3;
    engine::PipelineAnalytics& a = p.Make();
    double longest = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int frames = 0;
    while (std::chrono::steady_clock::now() < until) {
        const auto start = std::chrono::steady_clock::now();
        a.AddDesignEvent("frame_" + std::to_string(frames));
        world.Step();
        longest = std::max(longest,
                           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the rest of a frame
    }
    EXPECT_GT(collector.Posts(), 0) << "the collector was never asked";
    EXPECT_EQ(a.Sent(), 0);
    // A frame with a recorded event takes microseconds; waiting on the stalled post would take seconds.
    EXPECT_LT(longest, 0.25) << frames << " frames";
    collector.SetMode(TestCollector::Mode::Accept);
}

TEST(PipelineAnalytics, RemoteConfigurationFromAFileNotifiesEachChangeAndIgnoresABadFile) {
    engine::World world;
    Pipeline p("pipeline-config");
    engine::PipelineAnalytics& a = p.Make();
    int notices = 0;
    a.onRemoteConfigsUpdated.Add([&] { ++notices; });
    a.Initialize();
    engine::LogCapture log;
    const auto write = [&](const std::string& text) {
        std::ofstream(p.settings.remoteConfigPath, std::ios::trunc) << text;
        StepUntil(
            world, [] { return false; }, 0.3);
    };
    write(R"({"Paving": "Stone", "Speed": 3})");
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(a.GetRemoteConfigsValueAsString("Paving"), "Stone");
    EXPECT_EQ(a.GetRemoteConfigsValueAsString("Speed"), "3");
    write(R"({"Paving": "Stone", "Speed": 3}   )");  // a new file, the same values
    EXPECT_EQ(notices, 1);
    write("{ not json");
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(a.GetRemoteConfigsValueAsString("Paving"), "Stone");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "is not a JSON object; it is ignored"));
    write(R"({"Paving": "Brick"})");
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(a.GetRemoteConfigsValueAsString("Paving"), "Brick");
    EXPECT_EQ(a.GetRemoteConfigsValueAsString("Speed", "none"), "none");
}

TEST(PipelineAnalytics, RemoteConfigurationFromTheCollector) {
    TestCollector collector;
    collector.SetConfig(R"({"Paving": "Cobble"})");
    engine::World world;
    Pipeline p("pipeline-fetch", collector.Url());
    engine::PipelineAnalytics& a = p.Make();
    int notices = 0;
    a.onRemoteConfigsUpdated.Add([&] { ++notices; });
    StepUntil(
        world, [] { return false; }, 0.5);
    EXPECT_EQ(notices, 0) << "configuration delivered before initialisation";
    a.Initialize();
    ASSERT_TRUE(StepUntil(
        world, [&] { return notices == 1; }, 5));
    EXPECT_EQ(a.GetRemoteConfigsValueAsString("Paving"), "Cobble");
}

}  // namespace

namespace {

TEST(PipelineAnalytics, AFullDiskLosesNothingAndIsLoggedOnce) {
    TestCollector collector;
    collector.SetMode(TestCollector::Mode::Error500);  // nothing leaves until the disk is full
    engine::World world;
    Pipeline p("pipeline-full", collector.Url());
    p.settings.maxQueueBytes = std::int64_t{48} * 1024;
    engine::PipelineAnalytics& a = p.Make();
    engine::LogCapture log;
    const std::string padding(200, 'x');
    for (int i = 0; i < 600; ++i) a.AddDesignEvent(padding + std::to_string(i));
    StepUntil(
        world, [&] { return log.Contains(engine::LogLevel::Warning, "disk full"); }, 10);
    // Once the collector takes batches, the queue has room again and everything arrives.
    collector.SetMode(TestCollector::Mode::Accept);
    ASSERT_TRUE(StepUntil(
        world, [&] { return a.Sent() == 600; }, 30))
        << a.Sent();
    const auto seen = Received(collector);
    EXPECT_EQ(seen.size(), 600u);
    int full = 0;
    for (const auto& e : log.Entries()) full += e.text.find("disk full") != std::string::npos;
    EXPECT_EQ(full, 1);
}

}  // namespace
