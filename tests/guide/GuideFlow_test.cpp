// The tutorial inside the whole game: the shipped content, booted per test, the scripted finger.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/UpgradeManager.h"
#include "economy/UpgradePanel.h"
#include "guide/Guide3DSystem.h"
#include "guide/GuideManager.h"
#include "guide/GuidePanel.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "runner/PlayerController.h"
#include "ui/panels/PanelsFixture.h"

using MOLVE::Manager::GuideCompleteType;
using MOLVE::Manager::GuideInfo;
using MOLVE::Manager::GuideManager;
using MOLVE::UIFramework::GuidePanel;
using StepState = MOLVE::Manager::GuideManager::StepState;

namespace {

// The defaults give a step without target or darkening; passing a target makes the manager look
// for that object before the step can run.
GuideInfo UiStep(int id, bool showBg = false, const std::string& target = "") {
    GuideInfo info;
    info.ID = id;
    info.completeType = GuideCompleteType::UIWorld;
    info.isShowBg = showBg;
    info.arrowTargetPath = target;
    return info;
}

// A step in the 3D scene, completed once the bus is within `reach` of the object named by
// `target`.
GuideInfo WorldStep(int id, const std::string& target, float reach) {
    GuideInfo info;
    info.ID = id;
    info.completeType = GuideCompleteType::TDWorld;
    info.arrowTargetPath = target;
    info.reachDistance = reach;
    return info;
}

// Puts a test's own steps in place of the shipped ones and records what the manager announces.
// BootWith has to run before the steps are used; the tests then drive taps and frames and compare
// the manager's state, the stored index and the notices.
class GuideFlow : public GameRunTest {
protected:
    GuideManager* Guide() { return GuideManager::Instance(); }
    // The default of -100 is an index no test expects, so a missing key cannot pass for stored
    // progress.
    int StoredIndex() { return store().GetInt(GuideManager::GuideIndexKey, -100); }
    // Boots with the shipped tutorial finished, then hands the manager `steps` from the first.
    void BootWith(std::vector<GuideInfo> steps, int storedLevel = 0) {
        // 1000 lies past the last shipped step, so the manager boots as Finished. The key keeps
        // that value until one of the test's own steps completes, which a later check relies on.
        Boot(storedLevel, [](engine::KeyValueStore& s) { s.SetInt(GuideManager::GuideIndexKey, 1000); });
        // An ASSERT in a helper returns from that helper only, so the caller has to ask whether it
        // failed.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Guide()->State(), StepState::Finished);
        Guide()->infos = std::move(steps);
        Guide()->currentIndex = 0;
        // The listeners go in before StartGuide, so no notice of the first step is missed.
        Guide()->RegistOnGuideUIResumeAction([this] { notices.emplace_back("UIResume"); });
        Guide()->RegistOnGuideUIPauseAction([this] { notices.emplace_back("UIPause"); });
        Guide()->RegistOnGuide3DResumeAction([this] { notices.emplace_back("3DResume"); });
        Guide()->RegistOnGuide3DPauseAction([this] { notices.emplace_back("3DPause"); });
        Guide()->RegistOnGuideFinishAction([this] { ++finished; });
        Guide()->StartGuide(0);
    }
    bool StepUntilState(StepState state, int frames = 240) {
        return world->StepUntil([&] { return Guide()->State() == state; }, frames);
    }

    std::vector<std::string> notices;
    int finished = 0;
};

TEST_F(GuideFlow, ThreeStepsRunInOrderStoreTheirProgressAndFinishOnce) {
    // The IDs 10 to 12 differ from the indices 0 to 2, so a manager that stored an ID in place of
    // an index would show.
    BootWith({UiStep(10), WorldStep(11, "GuideMarker", 2.0f), UiStep(12)});
    ASSERT_FALSE(HasFatalFailure());
    engine::GameObject* marker = engine::GameObject::Create("GuideMarker");
    // Far beyond the reach of 2, so that the second step can start without completing at once.
    marker->transform().SetPosition({0, 0, 60});
    auto* panel = Panel<GuidePanel>();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(Guide()->State(), StepState::Running);
    EXPECT_TRUE(panel->Running());

    // A full-screen step: any tap completes it, and the game sees the tap as well.
    TapAt({100, 300});
    EXPECT_EQ(StoredIndex(), 1);
    EXPECT_TRUE(BusReleased());
    ASSERT_TRUE(StepUntilState(StepState::Running, 60));
    ASSERT_NE(Guide()->CurrentInfo(), nullptr);
    EXPECT_EQ(Guide()->CurrentInfo()->ID, 11);
    // Only the change from UI to 3D is announced, not the start of the first step, and the side
    // taking over is resumed before the other is paused.
    EXPECT_EQ(notices, (std::vector<std::string>{"3DResume", "UIPause"}));
    EXPECT_FALSE(panel->gameObject()->ActiveSelf()) << "the UI pause hides the panel";

    // The 3D step completes in the first frame the bus is within reach.
    auto* bus = Korvane::Runner::PlayerController::Instance();
    ASSERT_NE(bus, nullptr);
    // Placed 2 units ahead of the bus, just the reach distance, so one step must be enough.
    marker->transform().SetPosition(bus->transform().Position() + engine::Vector3(0, 0, 2.0f));
    world->Step();
    EXPECT_EQ(StoredIndex(), 2);
    // The next step starts a second later.
    world->StepFrames(50);
    EXPECT_EQ(Guide()->State(), StepState::Delaying);
    ASSERT_TRUE(StepUntilState(StepState::Running, 30));
    EXPECT_EQ(Guide()->CurrentInfo()->ID, 12);
    EXPECT_EQ(notices, (std::vector<std::string>{"3DResume", "UIPause", "UIResume", "3DPause"}));
    EXPECT_TRUE(panel->gameObject()->ActiveSelf());

    TapAt({500, 500});
    EXPECT_EQ(StoredIndex(), 3);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Guide()->State(), StepState::Finished);
    EXPECT_FALSE(panel->gameObject()->ActiveSelf());
    world->StepFrames(120);
    EXPECT_EQ(finished, 1);
}

TEST_F(GuideFlow, AStepWhoseTargetHasNotAppearedWaitsHiddenAndBlocksNothing) {
    // showBg is on, so mask and blocker would appear if the step were running; the checks below
    // see them off while it waits.
    BootWith({UiStep(1, true, "NoSuchThing/Anywhere"), UiStep(2)});
    world->StepFrames(10);
    EXPECT_EQ(Guide()->State(), StepState::WaitingForTarget);
    auto* panel = Panel<GuidePanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->Running());
    EXPECT_FALSE(panel->Mask.Get()->maskImg.Get()->Enabled());
    EXPECT_FALSE(panel->Block.Get()->gameObject().ActiveSelf());
    TapAt({540, 1000});
    EXPECT_TRUE(BusReleased()) << "a tap reaches the game";
    // Still the value BootWith stored; a completed first step would have written 1.
    EXPECT_EQ(StoredIndex(), 1000) << "the waiting step did not complete";

    // Once the target shows up the step runs on it.
    engine::GameObject* late = engine::GameObject::Create("NoSuchThing");
    engine::GameObject* child = engine::GameObject::Create("Anywhere", &late->transform());
    (void)child;
    // The target is searched for at intervals, so it may take up to kSearchInterval frames to be
    // noticed.
    EXPECT_TRUE(StepUntilState(StepState::Running, GuideManager::kSearchInterval + 1));
}

TEST_F(GuideFlow, TheSpotlitUpgradeTakesTapsOnItsButtonOnly) {
    Boot(1, [](engine::KeyValueStore& s) {
        // Index 2 is the shipped step on the Length button. The money is there so that an empty
        // purse cannot be the reason for a level that stays the same.
        s.SetInt(GuideManager::GuideIndexKey, 2);
        s.SetInt("Money", 1000);
    });
    ASSERT_FALSE(HasFatalFailure());
    // The upgrade row slides in first; the step waits for it.
    EXPECT_EQ(Guide()->State(), StepState::WaitingForUnlock);
    ASSERT_TRUE(StepUntilState(StepState::Running, 180));
    auto* panel = Panel<GuidePanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->Mask.Get()->maskImg.Get()->Enabled());
    EXPECT_TRUE(panel->Block.Get()->gameObject().ActiveSelf());

    auto* upgrades = Panel<MOLVE::UIFramework::UpgradePanel>();
    ASSERT_NE(upgrades, nullptr);
    MOLVE::UIFramework::UpgradeButton* length = nullptr;
    MOLVE::UIFramework::UpgradeButton* width = nullptr;
    for (const auto& button : upgrades->Buttons()) {
        if (button->gameObject()->Name() == "Length") length = button.get();
        if (button->gameObject()->Name() == "Width") width = button.get();
    }
    ASSERT_NE(length, nullptr);
    ASSERT_NE(width, nullptr);
    const int widthLevel = width->Upgrade().level();
    const int lengthLevel = length->Upgrade().level();

    world->StepFrames(30);  // the spotlight closes in
    // Three taps away from the spotlit button: on another upgrade, on the panel's rectangle and on
    // the open screen. None may raise Width, release the bus or complete the step.
    Tap(*width->UpGradeButton.Get());
    Tap(*upgrades->Rect.Get());
    TapAt({540, 1500});
    EXPECT_EQ(width->Upgrade().level(), widthLevel) << "the darkened screen kept the tap";
    EXPECT_FALSE(BusReleased());
    EXPECT_EQ(StoredIndex(), 2);

    Tap(*length->UpGradeButton.Get());
    EXPECT_EQ(length->Upgrade().level(), lengthLevel + 1);
    // The purchase shows at once, but the step's completion is checked only after another frame.
    world->Step();
    EXPECT_EQ(StoredIndex(), 3);
    EXPECT_FALSE(panel->Block.Get()->gameObject().ActiveSelf());
    EXPECT_FALSE(panel->Mask.Get()->maskImg.Get()->Enabled());
}

TEST_F(GuideFlow, ATargetWithoutAnIGuideWarnsAndCompletesAsAnyOther) {
    engine::LogCapture log;
    GuideInfo step = UiStep(1, false, "Plain");
    step.controlByIGuide = true;
    BootWith({step, UiStep(2)});
    ASSERT_FALSE(HasFatalFailure());
    engine::GameObject::Create("Plain");
    ASSERT_TRUE(StepUntilState(StepState::Running, GuideManager::kSearchInterval + 1));
    EXPECT_EQ(Guide()->CurrentIGuide(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "carries no IGuide component"));
    EXPECT_TRUE(notices.empty()) << "no pause while nothing decides";
    TapAt({300, 300});
    EXPECT_EQ(StoredIndex(), 1);
}

// One dialog setup and its expected outcome. The signs are those of the dialog's anchored
// position, with x positive to the right and y positive upwards.
struct DialogCase {
    MOLVE::Manager::GuideDialogDirection direction;
    const char* text;
    bool shown;
    int xSign;
    int ySign;
};

class GuideDialog : public GuideFlow, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(GuideDialog, ShowsWhereItsDirectionSaysUnlessItHasNothingToSay) {
    const DialogCase c = GetParam();
    GuideInfo step = UiStep(1);
    step.dialog = c.text;
    step.dialogDirection = c.direction;
    BootWith({step});
    ASSERT_FALSE(HasFatalFailure());
    // 90 frames give the fade time to end, so alpha can be compared with exactly 0 or 1.
    world->StepFrames(90);
    auto* panel = Panel<GuidePanel>();
    ASSERT_NE(panel, nullptr);
    const float alpha = panel->DialogGroup.Get()->alpha();
    if (!c.shown) {
        EXPECT_EQ(alpha, 0.0f);
        return;
    }
    EXPECT_EQ(alpha, 1.0f) << "faded fully in";
    EXPECT_EQ(panel->DialogContext.Get()->text(), c.text);
    const engine::Vector2 at = panel->Dialog.Get()->anchoredPosition();
    // Offsets within half a unit count as centred, so a small deviation in the layout does not
    // decide the sign: 0.3 gives 0, 40 gives 1.
    const auto sign = [](float v) { return v > 0.5f ? 1 : (v < -0.5f ? -1 : 0); };
    EXPECT_EQ(sign(at.x), c.xSign);
    EXPECT_EQ(sign(at.y), c.ySign);
}

using Dir = MOLVE::Manager::GuideDialogDirection;
// The hidden cases have direction None or a text that is empty or only blanks; the rest take one
// direction apiece.
INSTANTIATE_TEST_SUITE_P(Directions, GuideDialog,
                         ::testing::Values(DialogCase{Dir::None, "hello", false, 0, 0},
                                           DialogCase{Dir::Up, "", false, 0, 0},
                                           DialogCase{Dir::Down, "  \t", false, 0, 0},
                                           DialogCase{Dir::Center, "hello", true, 0, 0},
                                           DialogCase{Dir::Up, "hello", true, 0, 1},
                                           DialogCase{Dir::Down, "hello", true, 0, -1},
                                           DialogCase{Dir::Left, "hello", true, -1, 0},
                                           DialogCase{Dir::Right, "hello", true, 1, 0}));

struct StoredCase {
    int stored;
    int expectedIndex;
    bool finished;
};

class GuideStoredIndex : public GameRunTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(GuideStoredIndex, ResumesAtTheFirstStepNotCompleted) {
    const StoredCase c = GetParam();
    Boot(0, [&](engine::KeyValueStore& s) { s.SetInt(GuideManager::GuideIndexKey, c.stored); });
    ASSERT_FALSE(HasFatalFailure());
    GuideManager* guide = GuideManager::Instance();
    EXPECT_EQ(guide->currentIndex, c.expectedIndex);
    EXPECT_EQ(guide->State() == StepState::Finished, c.finished);
    // A finished guide has no step to compare, and an index such as 2147483647 must not be used on
    // `infos`.
    if (!c.finished) {
        ASSERT_NE(guide->CurrentInfo(), nullptr);
        EXPECT_EQ(guide->CurrentInfo(), &guide->infos[static_cast<std::size_t>(c.expectedIndex)]);
    }
    // None of the cases stores 0, so the default would expose a key that had been deleted.
    EXPECT_EQ(store().GetInt(GuideManager::GuideIndexKey, 0), c.stored) << "a damaged value is not rewritten";
}

// -7 falls back to the first step, 1 is taken as it is, and 4 and the largest int count as
// finished without being clamped.
INSTANTIATE_TEST_SUITE_P(Stored, GuideStoredIndex,
                         ::testing::Values(StoredCase{1, 1, false}, StoredCase{-7, 0, false},
                                           StoredCase{4, 4, true}, StoredCase{2147483647, 2147483647, true}));

TEST_F(GuideFlow, DeletingTheKeyStartsTheTutorialAgainNextLaunch) {
    Boot(0, [](engine::KeyValueStore& s) { s.SetInt(GuideManager::GuideIndexKey, 4); });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Guide()->State(), StepState::Finished);
    GuideManager::DeleteGuideKey();
    // A frame is run after the deletion to show that the finished manager does not write the key
    // back.
    world->Step();
    EXPECT_FALSE(store().HasKey(GuideManager::GuideIndexKey));
}

}  // namespace
