/*
 * Checks the vibration switch and the calls that pass through it to the haptics backend. The
 * manager is used through static calls and caches its setting, so the fixture clears the device
 * store and resets the manager around each test. A recording backend shows what was played, and a
 * throwing one shows how a failure is handled.
 */
#include <gtest/gtest.h>

#include "fx/VibratorManager.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/Haptics.h"

using engine::HapticTypes;

namespace {

class ThrowingHaptics final : public engine::Haptics {
public:
    void Play(HapticTypes) override { throw std::runtime_error("motor jammed"); }
    void StartContinuous(float, float, float) override {}
    void StopContinuous() override {}
};

class VibratorTest : public ::testing::Test {
protected:
    // First: everything below lives in this world.
    engine::World world;
    // Both the store and the manager's cache are cleared, as a setting left in either could leak
    // into the next test.
    void SetUp() override {
        engine::KeyValueStore::Device().DeleteAll();
        VibratorManager::ResetForTests();
        engine::Haptics::SetCurrent(&haptics);
        engine::Haptics::SetDeviceModel("Desktop");
    }
    void TearDown() override {
        // The backend is a member of this fixture and is destroyed after TearDown, so it must be
        // detached here.
        engine::Haptics::SetCurrent(nullptr);
        VibratorManager::ResetForTests();
        engine::KeyValueStore::Device().DeleteAll();
    }
    engine::DesktopHaptics haptics;
};

}  // namespace

TEST_F(VibratorTest, FreshInstallIsOnAndEverySetIsStored) {
    EXPECT_TRUE(VibratorManager::VibratorEnable());
    std::vector<bool> heard;
    VibratorManager::BindEvent([&](bool on) { heard.push_back(on); });
    VibratorManager::Switch();
    EXPECT_FALSE(VibratorManager::VibratorEnable());
    // The default of -1 tells a stored 0 apart from a key that was never written.
    EXPECT_EQ(engine::KeyValueStore::Device().GetInt("VibratorEnable", -1), 0);
    VibratorManager::Switch();
    EXPECT_EQ(engine::KeyValueStore::Device().GetInt("VibratorEnable", -1), 1);
    // Two switches but three values: binding calls the listener at once with the current setting,
    // which gives the first true.
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
}

TEST_F(VibratorTest, StoredOffIsReadOnceAndNothingReachesTheBackend) {
    // Written before the manager is first used in this test, because that first use is what fills
    // its cache.
    engine::KeyValueStore::Device().SetInt("VibratorEnable", 0);
    VibratorManager::Trigger(HapticTypes::Selection);
    EXPECT_TRUE(haptics.Played().empty());
    // The cache holds: a later change in the store is not read again.
    engine::KeyValueStore::Device().SetInt("VibratorEnable", 1);
    EXPECT_FALSE(VibratorManager::VibratorEnable());
    VibratorManager::SetVibratorEnable(true);
    VibratorManager::Trigger(HapticTypes::LightImpact);
    EXPECT_EQ(haptics.Played(), (std::vector<HapticTypes>{HapticTypes::LightImpact}));
}

TEST_F(VibratorTest, UpdateTriggerPlaysAtMostOncePerInterval) {
    int frames = 0;
    for (; frames < 60; ++frames) {  // one second of game time
        world.Step();
        // Called on every frame; the limit of one play per 0.1 s is kept inside the manager.
        VibratorManager::UpdateTrigger(HapticTypes::LightImpact, 0.1f);
    }
    // 1/60 s frames: 0.1 s has passed again every 6 frames, so 10 or 11 in a second, never more.
    EXPECT_GE(haptics.Played().size(), 9u);
    EXPECT_LE(haptics.Played().size(), 11u);
}

TEST_F(VibratorTest, BackendFailureIsLoggedAndSwallowed) {
    ThrowingHaptics broken;
    engine::Haptics::SetCurrent(&broken);
    engine::LogCapture capture;
    EXPECT_NO_THROW(VibratorManager::Trigger(HapticTypes::Selection));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Error:motor jammed"));
}

TEST_F(VibratorTest, DeviceModelDecidesPadAndTapticEngine) {
    struct Case {
        const char* model;
        bool pad;
        bool taptic;
    };
    // The number must be compared as a number, since as text "10" sorts before "9". A missing or
    // non-numeric one gives false, and iPod9,1 shows that the number alone is not enough.
    const Case cases[] = {
        {"iPhone9,1", false, true},  {"iPhone8,4", false, false}, {"iPhone10,3", false, true},
        {"iPhone12,1", false, true}, {"iPad8,1", true, false},    {"iPod9,1", true, false},
        {"iPhone", false, false},    {"iPhoneX,1", false, false}, {"Desktop", false, false},
    };
    for (const Case& c : cases) {
        engine::Haptics::SetDeviceModel(c.model);
        EXPECT_EQ(VibratorManager::IsiPadOriPod(), c.pad) << c.model;
        EXPECT_EQ(VibratorManager::IsTapticEngine(), c.taptic) << c.model;
    }
}
