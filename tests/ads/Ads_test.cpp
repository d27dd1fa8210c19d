/*
 * Tests the ads controller and listener against a recording service that calls nothing back by
 * itself. A Stage installs the fake next to a fresh world and builds controllers and listeners on
 * request. A test then raises the level end event, answers the pending loads by hand and reads the
 * recorded calls in order. Initialisation is also completed by hand, so a test that leaves that
 * out runs with a controller that is not ready.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdsController.h"
#include "ads/AdsListener.h"
#include "flow/events/LevelCompletedEvent.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/Ads.h"

using Korvane::Core::AdsController;
using Korvane::Core::AdsListener;

namespace {

// Records what the game asks of the service; the test answers for it.
class FakeAds final : public engine::AdsService {
public:
    // The listener is kept as a bare address because load and show listeners have different types;
    // it is null for banner and hide calls.
    struct Call {
        std::string what, unit;
        const void* listener;
    };
    bool supported = true;
    bool initialized = false;
    std::string gameId;
    bool testMode = false;
    int initializeCalls = 0;
    engine::AdsInitializationListener* initListener = nullptr;
    std::vector<Call> calls;

    bool IsSupported() const override { return supported; }
    bool IsInitialized() const override { return initialized; }
    // Only records the request: `initialized` stays false and the listener hears nothing until a
    // test calls it.
    void Initialize(const std::string& id, bool test, bool, engine::AdsInitializationListener* l) override {
        ++initializeCalls;
        gameId = id;
        testMode = test;
        initListener = l;
    }
    void Load(const std::string& unit, engine::AdsLoadListener* l) override {
        calls.push_back({"load", unit, l});
        // Appended together with the call, because AnswerLoads matches listeners to "load" entries
        // by position.
        loadListeners.push_back(l);
    }
    void Show(const std::string& unit, engine::AdsShowListener* l) override {
        calls.push_back({"show", unit, l});
    }
    void SetBannerPosition(engine::BannerPosition) override {}
    void ShowBanner(const std::string& id) override { calls.push_back({"banner", id, nullptr}); }
    void HideBanner(bool) override { calls.push_back({"hide", "", nullptr}); }
    // Clears the slot instead of erasing it, so the listeners after it keep their positions. The
    // address has to be that of the load listener interface, as that is what the slots hold.
    void Forget(const void* l) override {
        for (auto& p : loadListeners)
            if (static_cast<const void*>(p) == l) p = nullptr;
    }
    // Completes every load so far, as the service would a few frames later.
    void AnswerLoads() {
        std::vector<engine::AdsLoadListener*> pending;
        // Emptied before any callback runs, so a load requested from inside one goes into the new
        // list and waits for the next answer.
        pending.swap(loadListeners);
        std::size_t i = 0;
        const std::vector<Call> made = calls;  // a loaded callback asks for a show
        for (const Call& c : made) {
            if (c.what != "load") continue;
            if (i < pending.size() && pending[i] != nullptr) pending[i]->OnAdLoaded(c.unit);
            // Counts a forgotten listener too, otherwise the next unit would be reported to the
            // wrong one.
            ++i;
        }
    }
    std::vector<engine::AdsLoadListener*> loadListeners;
};

// A world with the fake service installed.
struct Stage {
    explicit Stage(engine::RuntimePlatform platform = engine::RuntimePlatform::LinuxPlayer) {
        auto fake = std::make_unique<FakeAds>();
        // The plain pointer is taken before ownership moves to the service, so the tests can still
        // read the recorded calls.
        ads = fake.get();
        engine::AdsService::Install(std::move(fake));
        engine::AdsService::SetPlatform(platform);
    }

    AdsController* MakeController() {
        auto* object = engine::GameObject::Create("AdsManager");
        return object->AddComponent<AdsController>();
    }

    // A listener that hears `events` (one entry each), awake as content would make it.
    AdsListener* MakeListener(const std::vector<Korvane::Core::AbstractGameEvent*>& events) {
        auto* object = engine::GameObject::Create("AdsListener");
        // Kept inactive until the entries are in, so the listener wakes with its list already
        // filled.
        object->SetActive(false);
        auto* listener = object->AddComponent<AdsListener>();
        for (auto* e : events) {
            Korvane::Core::GenericGameEventListener entry;
            entry.m_Event = e;
            listener->m_EndOfLevelListeners.push_back(entry);
        }
        object->SetActive(true);
        return listener;
    }

    // Gives the units of one kind of call in the order they were made, repeats included.
    std::vector<std::string> Calls(const std::string& what) const {
        std::vector<std::string> units;
        for (const auto& c : ads->calls)
            if (c.what == what) units.push_back(c.unit);
        return units;
    }

    // Built before the constructor body installs the fake and, as the first member, destroyed
    // after the event.
    engine::World world;
    Korvane::Gameplay::LevelCompletedEvent endOfLevel;
    FakeAds* ads = nullptr;
};

// Runs on Stage's default platform; tests that vary the platform are plain TESTs which build their
// own Stage for each case.
class AdsTest : public ::testing::Test, public Stage {};

// The controller exists here, but its completion callback is never delivered, so the level end
// must stop at the log line.
TEST_F(AdsTest, EndOfLevelBeforeInitialisationLogsAndAsksForNothing) {
    MakeController();
    MakeListener({&endOfLevel});
    engine::LogCapture log;
    endOfLevel.Raise();
    EXPECT_TRUE(log.Contains("Could not load ad because AdsController has not initialized"));
    EXPECT_TRUE(ads->calls.empty());
    EXPECT_FALSE(AdsController::Initialized());
}

TEST(Ads, InitialisesOnceInTestModeWithThePlatformsGameId) {
    struct Case {
        engine::RuntimePlatform platform;
        const char* id;
    };
    for (const Case c : {Case{engine::RuntimePlatform::Android, "1000001"},
                         Case{engine::RuntimePlatform::LinuxPlayer, "1000001"},
                         Case{engine::RuntimePlatform::IPhonePlayer, "1000002"}}) {
        // A new Stage for each case starts with a new fake, so the initialise count begins at zero
        // again.
        Stage stage(c.platform);
        AdsController* controller = stage.MakeController();
        EXPECT_EQ(stage.ads->initializeCalls, 1) << engine::RuntimePlatformName(c.platform);
        EXPECT_TRUE(stage.ads->testMode);
        EXPECT_EQ(stage.ads->gameId, c.id);
        EXPECT_EQ(stage.ads->initListener, controller);
        // A second controller is a duplicate: it goes away and does not initialise again.
        stage.MakeController();
        EXPECT_EQ(stage.ads->initializeCalls, 1);
    }
}

TEST(Ads, EndOfLevelLoadsThePlatformsUnitAndShowsItOnceLoaded) {
    struct Case {
        engine::RuntimePlatform platform;
        const char* unit;
    };
    for (const Case c : {Case{engine::RuntimePlatform::Android, "Interstitial_Android"},
                         Case{engine::RuntimePlatform::IPhonePlayer, "Interstitial_iOS"}}) {
        Stage stage(c.platform);
        // Reports success on the service's behalf; without it the level end would only log that
        // the controller is not ready.
        stage.MakeController()->OnInitializationComplete();
        AdsListener* listener = stage.MakeListener({&stage.endOfLevel});
        engine::LogCapture log;
        stage.endOfLevel.Raise();
        EXPECT_TRUE(log.Contains(std::string("Loading ad ") + c.unit + " from an end of level event"));
        // A reference to the live list, so the show added by AnswerLoads appears in the second
        // size check.
        const auto& calls = stage.ads->calls;
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].what, "load");
        EXPECT_EQ(calls[0].unit, c.unit);
        // The cast must name the interface the fake was given: a class with several bases can have
        // a different address for each, and the fake compares bare addresses. The show check below
        // casts to the show interface for the same reason.
        EXPECT_EQ(calls[0].listener, static_cast<engine::AdsLoadListener*>(listener));
        // Nothing is shown before the unit has loaded.
        stage.ads->AnswerLoads();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].what, "show");
        EXPECT_EQ(calls[1].unit, c.unit);
        EXPECT_EQ(calls[1].listener, static_cast<engine::AdsShowListener*>(listener));
    }
}

TEST_F(AdsTest, TwoListenersForOneLevelEndRequestTwoAds) {
    MakeController()->OnInitializationComplete();
    // One component with two entries for the same event, so a single raise must lead to two loads
    // and, once answered, two shows.
    MakeListener({&endOfLevel, &endOfLevel});
    endOfLevel.Raise();
    EXPECT_EQ(Calls("load"), (std::vector<std::string>{"Interstitial_Android", "Interstitial_Android"}));
    ads->AnswerLoads();
    EXPECT_EQ(Calls("show").size(), 2u);
}

TEST_F(AdsTest, ADestroyedListenerHearsNoMoreLevelEnds) {
    MakeController()->OnInitializationComplete();
    AdsListener* listener = MakeListener({&endOfLevel});
    engine::Destroy(&listener->gameObject());
    // Gives the destruction a frame to complete before the event is raised.
    world.Step();
    endOfLevel.Raise();
    EXPECT_TRUE(ads->calls.empty());
}

TEST_F(AdsTest, UnsupportedPlatformWarnsAndNeverInitialises) {
    ads->supported = false;
    // Opened before the controller is made, because the warning is expected while the objects are
    // being set up.
    engine::LogCapture log;
    MakeController();
    MakeListener({&endOfLevel});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "LinuxPlayer is not supported by Advertisement"));
    EXPECT_EQ(ads->initializeCalls, 0);
    endOfLevel.Raise();
    EXPECT_TRUE(log.Contains("Could not load ad because AdsController has not initialized"));
    EXPECT_TRUE(ads->calls.empty());
}

TEST_F(AdsTest, ControllerCallbacksLogTheirOutcome) {
    AdsController* c = MakeController();
    // Opened after the controller is made, so its start-up lines stay out of the exact list
    // compared below.
    engine::LogCapture log;
    c->OnInitializationFailed(engine::AdsInitializationError::InternalError, "boom");
    c->OnAdLoaded("Unit_A");
    c->OnAdFailedToLoad("Unit_B", engine::AdsLoadError::NoFill, "empty");
    c->OnShowFailure("Unit_C", engine::AdsShowError::NotReady, "later");
    c->OnShowStart("Unit_D");
    c->OnShowClick("Unit_E");
    c->OnShowComplete("Unit_F", engine::AdsShowCompletionState::Completed);
    std::vector<std::string> lines;
    for (const auto& e : log.Entries()) lines.push_back(e.text);
    // Compares the whole log in order, so a missing, extra or reordered line fails as well as a
    // wrong text.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Init Failed: [INTERNAL_ERROR]: boom", "Load Success: Unit_A",
                         "Load Failed: [NO_FILL:Unit_B] empty", "Show Failed: [NOT_READY]: later (Unit_C)",
                         "Show Start: Unit_D", "Show Click: Unit_E", "Show Complete: [COMPLETED] Unit_F"}));
    EXPECT_FALSE(AdsController::Initialized());
}

TEST_F(AdsTest, ListenerFailuresAreLoggedAsErrors) {
    // Needs no events and no controller, since the callbacks are called directly.
    AdsListener* listener = MakeListener({});
    engine::LogCapture log;
    listener->OnAdFailedToLoad("Interstitial_Android", engine::AdsLoadError::Timeout, "slow");
    listener->OnShowFailure("Interstitial_Android", engine::AdsShowError::AlreadyShowing, "busy");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "Error loading Ad Unit: Interstitial_Android - TIMEOUT - slow"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "Error showing Ad Unit Interstitial_Android: ALREADY_SHOWING - busy"));
}

TEST_F(AdsTest, SetBannerShowsOrHidesThroughTheService) {
    AdsController* c = MakeController();
    // The two calls differ in the third argument, and exactly one show and one hide must reach the
    // service. The fake drops the position and the hide flag, so neither is checked here.
    c->SetBanner("Banner_A", engine::BannerPosition::TopCenter, true, false);
    c->SetBanner("Banner_A", engine::BannerPosition::TopCenter, false, true);
    EXPECT_EQ(Calls("banner"), (std::vector<std::string>{"Banner_A"}));
    EXPECT_EQ(Calls("hide").size(), 1u);
}

}  // namespace
