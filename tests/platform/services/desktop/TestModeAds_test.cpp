#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/services/desktop/TestModeAds.h"
#include "platform/ui/RectTransform.h"

namespace {

// Hears everything, in order, as "what unit detail".
struct Recorder final : engine::AdsInitializationListener, engine::AdsLoadListener, engine::AdsShowListener {
    std::vector<std::string> heard;
    void OnInitializationComplete() override { heard.push_back("init"); }
    void OnInitializationFailed(engine::AdsInitializationError e, const std::string&) override {
        heard.push_back(std::string("init failed ") + engine::ErrorName(e));
    }
    void OnAdLoaded(const std::string& unit) override { heard.push_back("loaded " + unit); }
    void OnAdFailedToLoad(const std::string& unit, engine::AdsLoadError e, const std::string&) override {
        heard.push_back("load failed " + unit + " " + engine::ErrorName(e));
    }
    void OnShowFailure(const std::string& unit, engine::AdsShowError e, const std::string&) override {
        heard.push_back("show failed " + unit + " " + engine::ErrorName(e));
    }
    void OnShowStart(const std::string& unit) override { heard.push_back("start " + unit); }
    void OnShowClick(const std::string& unit) override { heard.push_back("click " + unit); }
    void OnShowComplete(const std::string& unit, engine::AdsShowCompletionState s) override {
        heard.push_back("complete " + unit + " " + engine::StateName(s));
    }
};

class TestModeAdsTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Paths::SetAssetsDirectory(CROWDBUS_ASSETS_DIR); }

    engine::TestModeAds& Make(engine::TestModeAdsSettings settings = {}) {
        auto service = std::make_unique<engine::TestModeAds>(std::move(settings));
        engine::TestModeAds& ads = *service;
        engine::AdsService::Install(std::move(service));
        world.SetInputSource(&input);
        return ads;
    }
    // Initialised and with "Unit" loaded.
    engine::TestModeAds& Ready(engine::TestModeAdsSettings settings = {}) {
        engine::TestModeAds& ads = Make(std::move(settings));
        ads.Initialize("1000001", true, false, &rec);
        world.StepFrames(5);
        ads.Load("Unit", &rec);
        world.StepFrames(60);
        rec.heard.clear();
        return ads;
    }

    engine::World world;
    engine::ScriptedInput input;
    Recorder rec;
};

TEST_F(TestModeAdsTest, InitialisationCompletesFramesLaterNeverInTheCall) {
    engine::TestModeAdsSettings settings;
    settings.initializeFrames = 3;
    engine::TestModeAds& ads = Make(settings);
    ads.Initialize("1000001", true, false, &rec);
    EXPECT_TRUE(rec.heard.empty());
    world.StepFrames(2);
    EXPECT_TRUE(rec.heard.empty());
    EXPECT_FALSE(ads.IsInitialized());
    world.Step();
    EXPECT_EQ(rec.heard, (std::vector<std::string>{"init"}));
    EXPECT_TRUE(ads.IsInitialized());
    EXPECT_EQ(ads.GameId(), "1000001");
    EXPECT_TRUE(ads.TestMode());
}

TEST(TestModeAds, InitialisationFailures) {
    struct Case {
        const char* gameId;
        bool forced;
        bool supported;
        const char* heard;
    };
    for (const Case c : {Case{"12ab", false, true, "init failed INVALID_ARGUMENT"},
                         Case{"", false, true, "init failed INVALID_ARGUMENT"},
                         Case{"1000001", true, true, "init failed INTERNAL_ERROR"},
                         Case{"1000001", false, false, "init failed INVALID_ARGUMENT"}}) {
        engine::World own;
        Recorder r;
        engine::TestModeAdsSettings settings;
        settings.failInitialize = c.forced;
        settings.supported = c.supported;
        auto service = std::make_unique<engine::TestModeAds>(settings);
        engine::TestModeAds& ads = *service;
        engine::AdsService::Install(std::move(service));
        ads.Initialize(c.gameId, true, false, &r);
        own.StepFrames(10);
        EXPECT_EQ(r.heard, (std::vector<std::string>{c.heard})) << c.gameId;
        EXPECT_FALSE(ads.IsInitialized());
    }
}

TEST_F(TestModeAdsTest, LoadTakesItsTimeAndFailsWhenToldOrUninitialised) {
    engine::TestModeAdsSettings settings;
    settings.loadSeconds = 0.5f;
    engine::TestModeAds& ads = Make(settings);
    ads.Load("Early", &rec);
    world.Step();
    EXPECT_EQ(rec.heard, (std::vector<std::string>{"load failed Early INITIALIZE_FAILED"}));
    rec.heard.clear();
    ads.Initialize("1000001", true, false, &rec);
    world.StepFrames(5);
    rec.heard.clear();
    ads.Load("Unit", &rec);
    world.StepFrames(25);  // under half a second of frames
    EXPECT_TRUE(rec.heard.empty());
    world.StepFrames(10);
    EXPECT_EQ(rec.heard, (std::vector<std::string>{"loaded Unit"}));
}

TEST_F(TestModeAdsTest, ForcedLoadFailureIsNoFill) {
    engine::TestModeAdsSettings settings;
    settings.failLoad = true;
    engine::TestModeAds& ads = Make(settings);
    ads.Initialize("1000001", true, false, &rec);
    world.StepFrames(5);
    rec.heard.clear();
    ads.Load("Unit", &rec);
    world.StepFrames(60);
    EXPECT_EQ(rec.heard, (std::vector<std::string>{"load failed Unit NO_FILL"}));
}

TEST_F(TestModeAdsTest, ShowNeedsALoadedUnitAndEachLoadShowsOnce) {
    engine::TestModeAdsSettings settings;
    settings.autoClose = true;
    settings.countdownSeconds = 0.1f;
    engine::TestModeAds& ads = Ready(settings);
    ads.Show("Other", &rec);
    world.Step();
    EXPECT_EQ(rec.heard, (std::vector<std::string>{"show failed Other NOT_READY"}));
    EXPECT_FALSE(ads.IsShowing());
    rec.heard.clear();
    ads.Show("Unit", &rec);
    EXPECT_TRUE(ads.IsShowing());
    ads.Show("Unit", &rec);  // while one shows
    world.StepFrames(30);
    EXPECT_FALSE(ads.IsShowing());
    EXPECT_EQ(rec.heard, (std::vector<std::string>{"show failed Unit ALREADY_SHOWING", "start Unit",
                                                   "complete Unit COMPLETED"}));
    rec.heard.clear();
    ads.Show("Unit", &rec);  // the load was used up
    world.Step();
    EXPECT_EQ(rec.heard, (std::vector<std::string>{"show failed Unit NOT_READY"}));
}

TEST_F(TestModeAdsTest, ForcedShowFailureShowsNothing) {
    engine::TestModeAdsSettings settings;
    settings.failShow = true;
    engine::TestModeAds& ads = Ready(settings);
    ads.Show("Unit", &rec);
    world.Step();
    EXPECT_EQ(rec.heard, (std::vector<std::string>{"show failed Unit INTERNAL_ERROR"}));
    EXPECT_EQ(ads.Overlay(), nullptr);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(TestModeAdsTest, ShowingPausesGameTimeAndKeepsInputFromTheGame) {
    engine::TestModeAdsSettings settings;
    settings.countdownSeconds = 1;
    engine::TestModeAds& ads = Ready(settings);
    ads.Show("Unit", &rec);
    ASSERT_NE(ads.Overlay(), nullptr);
    const float gameTime = engine::Time::time();
    const std::int64_t next = engine::Time::frameCount() + 1;
    input.Press(next, {200, 300});
    world.Step();
    EXPECT_EQ(engine::Time::time(), gameTime);
    EXPECT_FALSE(engine::Input::GetMouseButton(0));
    EXPECT_EQ(engine::Input::touchCount(), 0);
    EXPECT_TRUE(engine::Input::UnblockedPointer().held);
    EXPECT_FALSE(ads.CloseVisible());
    input.Release(next + 1);
    world.StepFrames(120);
    // Without autoClose it waits for the close button, however long.
    EXPECT_TRUE(ads.IsShowing());
    EXPECT_TRUE(ads.CloseVisible());
    EXPECT_EQ(engine::Time::time(), gameTime);
    EXPECT_EQ(rec.heard, (std::vector<std::string>{"start Unit", "click Unit"}));
}

TEST_F(TestModeAdsTest, TheCloseButtonEndsTheAdAndGivesTheGameBack) {
    engine::TestModeAdsSettings settings;
    settings.countdownSeconds = 0.5f;
    engine::TestModeAds& ads = Ready(settings);
    engine::Time::SetTimeScale(1);
    ads.Show("Unit", &rec);
    world.StepFrames(40);
    ASSERT_TRUE(ads.CloseVisible());
    const auto* close =
        ads.Overlay()->transform().Find("Close")->gameObject().GetComponent<engine::ui::RectTransform>();
    ASSERT_NE(close, nullptr);
    const engine::Rect r = close->ScreenRect();
    const engine::Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
    input.Tap(engine::Time::frameCount() + 1, centre, 2);
    world.StepFrames(4);
    EXPECT_FALSE(ads.IsShowing());
    EXPECT_EQ(rec.heard, (std::vector<std::string>{"start Unit", "complete Unit COMPLETED"}));
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(engine::Input::Blocked());
    world.Step();
    EXPECT_EQ(ads.Overlay(), nullptr);
    const float before = engine::Time::time();
    world.Step();
    EXPECT_GT(engine::Time::time(), before);
}

TEST_F(TestModeAdsTest, AListenerThatGoesAwayHearsNothing) {
    engine::TestModeAds& ads = Ready();
    auto gone = std::make_unique<Recorder>();
    ads.Load("Unit", gone.get());
    ads.Show("Missing", gone.get());
    gone.reset();
    world.StepFrames(60);  // would call the destroyed listener
    EXPECT_TRUE(rec.heard.empty());
}

}  // namespace
