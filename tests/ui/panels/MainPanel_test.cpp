#include <string>
#include <vector>

#include "economy/MoneyManager.h"
#include "flow/events/AbstractGameEvent.h"
#include "flow/game/LevelManager.h"
#include "platform/core/Resources.h"
#include "platform/ui/Text.h"
#include "ui/UI.h"
#include "ui/panels/BezierPanel.h"
#include "ui/panels/CompletePanel.h"
#include "ui/panels/MainPanel.h"
#include "ui/panels/PanelsFixture.h"

using namespace MOLVE::UIFramework;
using MOLVE::Manager::LevelManager;

namespace {

struct TouchCase {
    const char* name;
    int screenHeight;
    int threshold;  // the lowest touch height that starts the bus after the first level
    float hintY;    // the hint's height at such a level
};

class MainPanelTouchTest : public GameRunTest, public ::testing::WithParamInterface<TouchCase> {};

using MainPanelTest = GameRunTest;

}  // namespace

TEST_P(MainPanelTouchTest, LaterLevelsLeaveTheLowerThirdToTheUpgradeButtons) {
    const TouchCase& c = GetParam();
    Boot(3, {}, c.screenHeight);
    auto* main = Panel<MainPanel>();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(MainPanel::TouchThreshold(c.screenHeight), c.threshold);
    EXPECT_EQ(main->levelTxt->text(), "Level 4");
    EXPECT_FLOAT_EQ(main->TipRect->anchoredPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(main->TipRect->anchoredPosition().y, c.hintY);
    EXPECT_TRUE(main->TipRect->gameObject().ActiveSelf());

    TapAt({540, static_cast<float>(c.threshold) - 1});
    EXPECT_FALSE(BusReleased());
    EXPECT_TRUE(main->TipRect->gameObject().ActiveSelf());
    TapAt({540, static_cast<float>(c.threshold)});
    EXPECT_TRUE(BusReleased());
    EXPECT_FALSE(main->TipRect->gameObject().ActiveSelf());
}

// 1080 wide: 2001 and 1920 high are phones, 1440 high is the 3:4 class whose hint lift scales with the
// height.
INSTANTIATE_TEST_SUITE_P(Screens, MainPanelTouchTest,
                         ::testing::Values(TouchCase{"Odd2001", 2001, 667, 250.0f},
                                           TouchCase{"Phone1920", 1920, 640, 250.0f},
                                           TouchCase{"Tablet1440", 1440, 480, 250.0f * (1334.0f / 1440.0f)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainPanelTest, TheFirstLevelShowsLevelOneWithTheHintAtItsPlace) {
    Boot(0);
    auto* main = Panel<MainPanel>();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->levelTxt->text(), "Level 1");
    EXPECT_EQ(main->TipRect->anchoredPosition(), engine::Vector2(0, 0));
    EXPECT_EQ(main->MoneyCount->text(), std::to_string(MOLVE::Manager::MoneyManager::Instance()->Currency()));
    MOLVE::Manager::MoneyManager::Instance()->Earn(25);
    EXPECT_EQ(main->MoneyCount->text(), std::to_string(MOLVE::Manager::MoneyManager::Instance()->Currency()));
}

// The level number moves on while the won level's bus still stands past its end; a touch then must
// not use up the first touch on that bus, or the next level's bus would never start.
TEST_F(MainPanelTest, ATouchBeforeTheNextLevelsBusExistsWaitsForThatBus) {
    Boot(0);
    auto* bus = Korvane::Runner::PlayerController::Instance();
    ASSERT_NE(bus, nullptr);
    bus->SetEndForward(true);  // as the level end leaves it
    engine::Resources::Load<Korvane::Core::AbstractGameEvent>("Events/Win")->Raise();
    auto* complete = Panel<CompletePanel>();
    ASSERT_NE(complete, nullptr);
    ASSERT_TRUE(world->StepUntil([&] { return complete->GetBtn->gameObject().ActiveSelf(); }, 120));
    Tap(*complete->GetBtn);
    ASSERT_TRUE(world->StepUntil([&] { return LevelManager::Instance()->Level() == 1; }, 120));

    TapAt({540, 1500});  // still the old level's bus
    EXPECT_FALSE(BusReleased());
    ASSERT_TRUE(world->StepUntil([&] { return State() == "Play 1"; }, 600)) << State();
    world->StepFrames(2);
    EXPECT_FALSE(BusReleased());
    TapAt({540, 1500});
    EXPECT_TRUE(BusReleased());
}

TEST_F(MainPanelTest, AFlightWithNowhereToLandStillCreditsOnce) {
    Boot(0);
    auto* bezier = Panel<BezierPanel>();
    ASSERT_NE(bezier, nullptr);
    int arrivals = 0;
    bezier->ShowBezier(
        "MoneyTween", engine::Vector2(0, 0), nullptr, 5, 1, [&] { ++arrivals; }, 1.0f);
    EXPECT_EQ(arrivals, 1);
    world->StepFrames(90);
    EXPECT_EQ(arrivals, 1);
}

// The labels belong to the HUD on the main panel: the panel hands it the level and the money, and
// there is one label of each in the whole interface.
TEST_F(MainPanelTest, TheHudOnTheMainPanelShowsTheLevelAndTheMoney) {
    Boot(6, [](engine::KeyValueStore& s) { s.SetInt("Money", 1234); });
    auto* main = Panel<MainPanel>();
    ASSERT_NE(main, nullptr);
    Korvane::Core::Hud* hud = main->hud.Get();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->m_LevelText.Get(), main->levelTxt.Get());
    EXPECT_EQ(hud->m_GoldText.Get(), main->MoneyCount.Get());
    EXPECT_EQ(hud->LevelValue(), 6);
    EXPECT_EQ(main->levelTxt->text(), "Level 7");
    EXPECT_EQ(hud->GoldValue(), 1234);
    EXPECT_EQ(main->MoneyCount->text(), "1234");
    MOLVE::Manager::MoneyManager::Instance()->Earn(6);
    EXPECT_EQ(hud->GoldValue(), 1240);
    EXPECT_EQ(main->MoneyCount->text(), "1240");

    // Nothing else in the interface shows the same level or money.
    std::vector<engine::ui::Text*> all;
    MOLVE::UIFramework::UI::View()->GetComponentsInChildren<engine::ui::Text>(all);
    for (const char* shown : {"Level 7", "1240"}) {
        int found = 0;
        for (const engine::ui::Text* text : all)
            if (text->gameObject().ActiveInHierarchy() && text->text() == shown) ++found;
        EXPECT_EQ(found, 1) << shown;
    }
}
