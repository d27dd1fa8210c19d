/*
 * Runs the end-of-level panels and the loading screen in a stepped world. Most tests boot a level,
 * raise the win event and wait for the reward count to begin, then follow the count, its
 * multiplier or its reset frame by frame. The reward formula is checked apart from any world, the
 * fail panel is shown directly, and the loading test replaces the fixture's world with its own.
 * Times are checked as frame counts, at 60 frames a second.
 */
#include <string>

#include "flow/events/AbstractGameEvent.h"
#include "flow/game/LevelManager.h"
#include "platform/core/Resources.h"
#include "ui/panels/CompletePanel.h"
#include "ui/panels/FailPanel.h"
#include "ui/panels/LoadingPanel.h"
#include "ui/panels/PanelsFixture.h"

using namespace MOLVE::UIFramework;

namespace {

class CompletePanelTest : public GameRunTest {
protected:
    // Wins the current level and waits for the count's first step (after the shine has scaled in).
    void WinAndWaitForTheCount() {
        // Sets complete, which the tests use afterwards, so they call this after Boot.
        complete = Panel<CompletePanel>();
        ASSERT_NE(complete, nullptr);
        engine::Resources::Load<Korvane::Core::AbstractGameEvent>("Events/Win")->Raise();
        // rfind with position 0 is a prefix test, so a state with more text after "Win" also
        // matches.
        ASSERT_TRUE(world->StepUntil([&] { return State().rfind("Win", 0) == 0; }, 60));
        // Emptied once the win state is reached, so that the next haptic to appear marks the first
        // step of the count.
        haptics.ClearLog();
        ASSERT_TRUE(world->StepUntil([&] { return !haptics.Played().empty(); }, 60));
        EXPECT_NEAR(complete->ShinRect->transform().LocalScale().x, 1.0f, 0.001f)
            << "the count starts once the shine is in";
    }
    CompletePanel* complete = nullptr;
};

}  // namespace

TEST(CompletePanelReward, IsTheCeilingOfTheMultipliedBaseInSinglePrecision) {
    struct Case {
        float multiplier;
        int level;
        int reward;
    };
    // The expected values fit a base of 100 + 20 per level: level 4 gives 180 * 1.5 = 270. Float
    // rounding shows through the ceiling: 1.2f * 100 lands just above 120 and becomes 121, while
    // 2.2f * 280 rounds to exactly 616. The same product in double would be slightly over 616 and
    // give 617.
    const Case cases[] = {{1.0f, 0, 100}, {1.5f, 4, 270}, {2.2f, 9, 616}, {1.2f, 0, 121}, {2.9f, 19, 1392}};
    for (const Case& c : cases)
        EXPECT_EQ(CompletePanel::Reward(c.multiplier, c.level), c.reward)
            << c.multiplier << " at " << c.level;
}

TEST(CompletePanelReward, AtTheHighestLevelsStopsAtTheIntLimitInsteadOfWrapping) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        float multiplier;
        int level;
        int reward;
    };
    // Level 200000000 has a base of about 4 billion, past the int limit, so it is held at kMax.
    // The last two fit but show float spacing: 2000000100 rounds to a multiple of 128, giving
    // 2000000128, and 1000000100 to a multiple of 64, giving 1000000128.
    const Case cases[] = {
        {1.0f, 200000000, kMax},       {2.9f, kMax, kMax},           {1.0f, kMax, kMax},
        {1.0f, 100000000, 2000000128}, {1.0f, 50000000, 1000000128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompletePanel::Reward(c.multiplier, c.level), c.reward)
            << c.multiplier << " at " << c.level;
}

TEST_F(CompletePanelTest, TheRewardCountsUpOverHalfASecondWithALightHapticPerStep) {
    Boot(0);
    WinAndWaitForTheCount();
    // The count has already taken its first step here, so the loop compares against that value and
    // not against 0.
    int last = complete->rewardCount;
    int frames = 0;
    bool sawBetween = false;
    // The button appearing is the sign that the count is over; the limit of 60 frames, twice the
    // expected length, ends the loop if it never does.
    while (!complete->GetBtn->gameObject().ActiveSelf() && frames < 60) {
        world->Step();
        ++frames;
        EXPECT_GE(complete->rewardCount, last) << "the count only goes up";
        EXPECT_EQ(complete->EarnValue->text(), "+   <sprite=0>" + std::to_string(complete->rewardCount));
        // Proves that the count passes through values between 0 and 100 and does not jump straight
        // to the end.
        if (complete->rewardCount > 0 && complete->rewardCount < 100) sawBetween = true;
        if (complete->rewardCount < 100) {
            EXPECT_FALSE(complete->GetBtn->gameObject().ActiveSelf());
        }
        last = complete->rewardCount;
    }
    EXPECT_TRUE(sawBetween);
    EXPECT_EQ(complete->rewardCount, 100);
    EXPECT_NEAR(frames, 30, 2) << "0.5 s at 60 frames a second";
    // One light haptic for every frame the count stepped in.
    EXPECT_NEAR(static_cast<int>(haptics.Played().size()), frames, 2);
    for (engine::HapticTypes type : haptics.Played()) EXPECT_EQ(type, engine::HapticTypes::LightImpact);
}

TEST_F(CompletePanelTest, TheLastEndStationsMultiplierSetsTheReward) {
    Boot(4);
    auto* panel = Panel<CompletePanel>();
    ASSERT_NE(panel, nullptr);
    // Set after Boot and before the win, because the reward is worked out from the value held
    // then. Level 4 has a base of 180, so the later 1.5 gives 270.
    panel->mulValue = 1.2f;
    panel->mulValue = 1.5f;  // the last station the bus stops at counts
    WinAndWaitForTheCount();
    ASSERT_TRUE(world->StepUntil([&] { return complete->GetBtn->gameObject().ActiveSelf(); }, 60));
    EXPECT_EQ(complete->rewardCount, 270);
    EXPECT_EQ(complete->EarnValue->text(), "+   <sprite=0>270");
}

TEST_F(CompletePanelTest, HidingResetsTheRewardTheTextAndTheShine) {
    Boot(0);
    WinAndWaitForTheCount();
    // Ten frames are about a third of the count, so Hide arrives while it is still running.
    world->StepFrames(10);
    ASSERT_GT(complete->rewardCount, 0);
    // Moved off its default of 1 so that the reset in Hide can be seen.
    complete->mulValue = 2.0f;
    complete->Hide();
    EXPECT_EQ(complete->rewardCount, 0);
    EXPECT_FLOAT_EQ(complete->mulValue, 1.0f);
    EXPECT_EQ(complete->EarnValue->text(), "+   <sprite=0>0");
    EXPECT_EQ(complete->ShinRect->transform().LocalScale(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(complete->group->alpha(), 0.0f);
    // Longer than what was left of the half-second count, so a count still running would have
    // changed the reward or shown the button by now.
    world->StepFrames(60);
    EXPECT_EQ(complete->rewardCount, 0) << "the count stopped with the hide";
    EXPECT_FALSE(complete->GetBtn->gameObject().ActiveSelf());
}

TEST_F(CompletePanelTest, TheFailPanelScalesInOneEffectAndItsButtonOnlyHides) {
    Boot(0);
    auto* fail = Panel<FailPanel>();
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ(fail->group->alpha(), 0.0f);
    const engine::Transform& effects = fail->FXParent->transform();
    ASSERT_GT(effects.ChildCount(), 0);
    for (int i = 0; i < effects.ChildCount(); ++i)
        EXPECT_FALSE(effects.GetChild(i)->gameObject().ActiveSelf());

    fail->Show();
    EXPECT_EQ(fail->group->alpha(), 1.0f);
    // Holds the index of the active effect. The loop fails on a second one and the assertion after
    // it fails on none, so exactly one must be active, whichever it is.
    int shown = -1;
    for (int i = 0; i < effects.ChildCount(); ++i) {
        if (!effects.GetChild(i)->gameObject().ActiveSelf()) continue;
        EXPECT_EQ(shown, -1) << "one effect at a time";
        shown = i;
    }
    ASSERT_NE(shown, -1);
    // Read with no step after Show, so the effect must begin small; thirty frames later it has
    // grown to full size.
    EXPECT_LT(effects.GetChild(shown)->LocalScale().x, 0.5f);
    world->StepFrames(30);
    EXPECT_NEAR(effects.GetChild(shown)->LocalScale().x, 1.0f, 0.01f);

    // Taken before the tap so the last check can show that the button leaves the level as it was.
    const int level = MOLVE::Manager::LevelManager::Instance()->Level();
    Tap(*fail->AgainBtn);
    EXPECT_EQ(fail->group->alpha(), 0.0f);
    EXPECT_FALSE(effects.GetChild(shown)->gameObject().ActiveSelf());
    EXPECT_EQ(MOLVE::Manager::LevelManager::Instance()->Level(), level) << "no level is restarted";
}

// The game opens in the loading scene: its bar fills for 1.5 s with the marker on the filled edge,
// then the boot scene takes its place and the first level starts.
TEST_F(CompletePanelTest, TheLoadingBarFillsForOneAndAHalfSecondsThenTheGameStarts) {
    // The process id keeps test processes running at the same time out of each other's folder. The
    // folder is then removed and made again, so nothing saved earlier affects the start.
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("crowdbus-loading-" + std::to_string(::getpid())))
            .string();
    std::filesystem::remove_all(dir);
    engine::Paths::EnsureDirectory(dir);
    store().Open(dir + "/prefs.json");
    store().DeleteAll();
    // This test does not call Boot: it opens the store and then makes its own world, because it
    // has to start from the loading scene, entry 0 of the build list.
    world = std::make_unique<engine::World>(Config(dir));
    world->SetInputSource(&input);
    engine::SceneManager::SetBuildList({"Scenes/Loading", "Scenes/Boot"});
    engine::SceneManager::LoadScene(0);
    world->Step();
    auto* loading = engine::FindObjectOfType<LoadingPanel>();
    ASSERT_NE(loading, nullptr);
    engine::ui::Image* fill = loading->loadingProgressBar.Get();
    engine::ui::RectTransform* marker = loading->barImg.Get();
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(marker, nullptr);
    const float width = fill->rectTransform().sizeDelta().x;
    ASSERT_GT(width, 0.0f);

    // Halfway the marker rides the filled edge, half a bar width right of the bar's left end.
    ASSERT_TRUE(world->StepUntil([&] { return fill->fillAmount() >= 0.5f; }, 120));
    // The marker's x counts from the bar's middle, so half the width is taken off. On a bar 400
    // wide filled to 0.51 it stands at 204 - 200 = 4.
    const float part = fill->fillAmount();
    EXPECT_LT(part, 0.52f);
    EXPECT_NEAR(marker->anchoredPosition().x, width * part - width / 2, 0.01f);
    EXPECT_FALSE(loading->IsSceneLoading());
    int frames = 0;
    // The panel goes away with its scene when the boot scene takes over. The Ref then gives null,
    // where the plain pointer would dangle, so the loop tests it before asking the panel anything.
    engine::Ref<LoadingPanel> alive(loading);
    while (alive.Get() != nullptr && !alive.Get()->IsSceneLoading() && frames < 120) {
        world->Step();
        ++frames;
    }
    // Half of 1.5 s is 0.75 s, which is 45 frames.
    EXPECT_NEAR(frames, 45, 2) << "the second half of 1.5 s at 60 frames a second";
    ASSERT_TRUE(world->StepUntil([&] { return State().rfind("Play", 0) == 0; }, 600)) << State();
}
