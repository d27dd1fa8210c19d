#include "framework/resource/ResourceCollection.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/coroutine/CoroutineManager.h"
#include "framework/update/UpdateManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace {

using engine::LogLevel;
using MOLVE::Coroutine::CoroutineManager;
using MOLVE::Coroutine::Routine;
using MOLVE::Manager::IResource;
using MOLVE::Manager::ResourceCollection;
using Lines = std::vector<std::string>;

// What one test saw, each line prefixed with the scheduler pass it happened in ("0" = outside).
struct Recorder {
    int pass = 0;
    Lines lines;
    bool throwOnProgress = false;
    bool addDuringComplete = false;  // the completion forwarder registers one more callback
    bool hearAdded = false;          // callbacks added that way record what they hear
    void Add(const std::string& line) { lines.push_back(std::to_string(pass) + " " + line); }
};

Recorder* g_recorder = nullptr;

// Callbacks cannot be removed, so each test's collection (one per world) gets one pair that
// forwards to the running test.
void RegisterForwarders() {
    ResourceCollection::Instance()->RegistOnLoadAction([](std::int32_t loaded, std::int32_t total) {
        if (g_recorder == nullptr) return;
        g_recorder->Add("progress " + std::to_string(loaded) + "/" + std::to_string(total));
        if (g_recorder->throwOnProgress) throw std::runtime_error("listener broke");
    });
    ResourceCollection::Instance()->RegistOnCompleteAction([] {
        if (g_recorder == nullptr) return;
        g_recorder->Add("complete");
        if (!g_recorder->addDuringComplete) return;
        g_recorder->addDuringComplete = false;
        ResourceCollection::Instance()->RegistOnCompleteAction([] {
            if (g_recorder != nullptr && g_recorder->hearAdded) g_recorder->Add("added complete");
        });
    });
}

class Loader : public IResource {
public:
    Loader(std::string name, int steps, int ownOrder = 0)
        : m_Name(std::move(name)), m_Steps(steps), m_Order(ownOrder) {}
    std::int32_t order() const override { return m_Order; }
    Routine Load() override { return Run(m_Name, m_Steps); }

private:
    static Routine Run(std::string name, int steps) {
        g_recorder->Add("start " + name);
        for (int i = 0; i < steps; ++i) co_yield nullptr;
        g_recorder->Add("end " + name);
    }
    std::string m_Name;
    int m_Steps;
    int m_Order;
};

class ResourceCollectionTest : public ::testing::Test {
protected:
    // First: everything below lives in this world.
    engine::World world;
    ResourceCollectionTest() {
        RegisterForwarders();
        g_recorder = &recorder;
    }
    ~ResourceCollectionTest() override {
        // Leave nothing running for the next test.
        for (int i = 0; i < 100 && collection.IsLoading(); ++i) Pass();
        g_recorder = nullptr;
    }

    void Pass() {
        ++recorder.pass;
        CoroutineManager::Instance()->UpdateCoroutine();
    }
    void PassUntilComplete(int maxPasses = 50) {
        for (int i = 0; i < maxPasses && collection.IsLoading(); ++i) Pass();
        ASSERT_FALSE(collection.IsLoading());
    }

    Recorder recorder;
    ResourceCollection& collection = *ResourceCollection::Instance();
    engine::LogCapture log;
};

TEST_F(ResourceCollectionTest, NothingRegisteredCompletesInsideTheCall) {
    collection.Load();
    EXPECT_EQ(recorder.lines, Lines{"0 complete"});
    EXPECT_TRUE(log.Contains(LogLevel::Info, "<color=#FF0000>无加载项</color>"));
    EXPECT_FALSE(collection.IsLoading());
}

TEST_F(ResourceCollectionTest, CallbackRegisteredDuringTheReportHearsThatReport) {
    recorder.addDuringComplete = true;
    recorder.hearAdded = true;
    collection.Load();
    EXPECT_EQ(recorder.lines, (Lines{"0 complete", "0 added complete"}));
    recorder.lines.clear();
    collection.Load();
    EXPECT_EQ(recorder.lines, (Lines{"0 complete", "0 added complete"})) << "kept for later reports, once";
}

TEST_F(ResourceCollectionTest, RunsGroupsInAscendingOrderOneStepApartAndReportsEachLoader) {
    Loader a("A", 0), b("B", 0), c("C", 0, 0);
    collection.Regist(c, 5);  // its own order number is not what counts
    collection.Regist(a, 0);
    collection.Regist(b, 0);
    EXPECT_EQ(collection.totalProgress, 3);

    collection.Load();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "<color=#00FF00>加载完成</color>"));
    EXPECT_TRUE(recorder.lines.empty());  // nothing runs inside Load()
    PassUntilComplete();
    EXPECT_EQ(recorder.lines,
              (Lines{"1 start A", "1 end A", "2 progress 1/3", "2 start B", "2 end B", "3 progress 2/3",
                     "4 start C", "4 end C", "5 progress 3/3", "6 complete"}));
    EXPECT_EQ(collection.totalProgress, 0);
}

TEST_F(ResourceCollectionTest, HigherOrderRunsLaterWhateverTheRegistrationOrder) {
    Loader late("late", 0), early("early", 0);
    collection.Regist(late, 10);
    collection.Regist(early, 2);
    collection.Load();
    PassUntilComplete();
    Lines starts;
    for (const std::string& line : recorder.lines)
        if (line.find("start") != std::string::npos) starts.push_back(line.substr(line.find(' ') + 1));
    EXPECT_EQ(starts, (Lines{"start early", "start late"}));
}

TEST_F(ResourceCollectionTest, ProgressWaitsForTheLoadersRoutineToEnd) {
    Loader slow("slow", 3), quick("quick", 0);
    collection.Regist(slow, 0);
    collection.Regist(quick, 0);
    collection.Load();
    PassUntilComplete();
    EXPECT_EQ(recorder.lines, (Lines{"1 start slow", "4 end slow", "5 progress 1/2", "5 start quick",
                                     "5 end quick", "6 progress 2/2", "7 complete"}));
}

TEST_F(ResourceCollectionTest, LoaderRegisteredTwiceRunsTwice) {
    Loader twice("twice", 0);
    collection.Regist(twice, 1);
    collection.Regist(twice, 1);
    collection.Load();
    PassUntilComplete();
    EXPECT_EQ(recorder.lines, (Lines{"1 start twice", "1 end twice", "2 progress 1/2", "2 start twice",
                                     "2 end twice", "3 progress 2/2", "4 complete"}));
}

TEST_F(ResourceCollectionTest, AfterABatchLoadAgainIsLikeNothingRegistered) {
    Loader once("once", 0);
    collection.Regist(once, 0);
    collection.Load();
    PassUntilComplete();
    recorder.lines.clear();
    log.Clear();

    collection.Load();
    EXPECT_EQ(recorder.lines, Lines{std::to_string(recorder.pass) + " complete"});
    EXPECT_TRUE(log.Contains(LogLevel::Info, "<color=#FF0000>无加载项</color>"));
}

TEST_F(ResourceCollectionTest, LoadDuringABatchIsLoggedAndIgnored) {
    Loader slow("slow", 2);
    collection.Regist(slow, 0);
    collection.Load();
    Pass();
    collection.Load();
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    PassUntilComplete();
    int starts = 0;
    int completes = 0;
    for (const std::string& line : recorder.lines) {
        starts += line.find("start slow") != std::string::npos ? 1 : 0;
        completes += line.find("complete") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(completes, 1);
}

TEST_F(ResourceCollectionTest, LoaderRegisteredDuringABatchWaitsForTheNextOne) {
    Loader first("first", 1), second("second", 0);
    collection.Regist(first, 0);
    collection.Load();
    Pass();
    collection.Regist(second, 0);
    PassUntilComplete();
    EXPECT_EQ(recorder.lines.back().substr(recorder.lines.back().find(' ') + 1), "complete");
    for (const std::string& line : recorder.lines) EXPECT_EQ(line.find("second"), std::string::npos) << line;
    EXPECT_EQ(collection.totalProgress, 1);

    recorder.lines.clear();
    collection.Load();
    PassUntilComplete();
    ASSERT_FALSE(recorder.lines.empty());
    EXPECT_NE(recorder.lines.front().find("start second"), std::string::npos);
    EXPECT_EQ(collection.totalProgress, 0);
}

TEST_F(ResourceCollectionTest, ThrowingListenerIsLoggedAndTheBatchStillCompletes) {
    recorder.throwOnProgress = true;
    Loader a("a", 0), b("b", 0);
    collection.Regist(a, 0);
    collection.Regist(b, 0);
    collection.Load();
    PassUntilComplete();
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_NE(recorder.lines.back().find("complete"), std::string::npos);
}

TEST_F(ResourceCollectionTest, BatchCutShortDoesNotBlockTheNextLoad) {
    Loader slow("slow", 5);
    collection.Regist(slow, 0);
    collection.Load();
    Pass();
    CoroutineManager::Instance()->StopAll();
    Pass();
    EXPECT_FALSE(collection.IsLoading());
    EXPECT_EQ(collection.totalProgress, 0);

    Loader next("next", 0);
    collection.Regist(next, 0);
    collection.Load();
    PassUntilComplete();
    EXPECT_NE(recorder.lines.back().find("complete"), std::string::npos);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(ResourceCollectionTest, BatchRunsOnTheFramesOfTheUpdateDispatcher) {
    MOLVE::Manager::UpdateManager::Instance();
    Loader a("a", 0), b("b", 0);
    collection.Regist(a, 0);
    collection.Regist(b, 3);
    collection.Load();
    int frames = 0;
    while (frames < 30 &&
           (recorder.lines.empty() || recorder.lines.back().find("complete") == std::string::npos)) {
        world.Step();
        ++frames;
    }
    EXPECT_EQ(frames, 5);  // one scheduler pass per frame
}

}  // namespace
