/*
 * These tests cover the screens run by the view manager, first alone and then inside the running
 * game. The early ones build a small tree of objects by hand and check showing, hiding, history
 * and the values the HUD writes. Two stand-alone tests check the safe-area anchors and a level
 * screen that has no recycling list. The last group boots the game, opens the level list through
 * the settings, and follows a choice from button to store to the level that starts. Progress
 * decides which levels are unlocked, and the store is where a choice is checked.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "flow/game/LevelManager.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/panels/PanelsFixture.h"
#include "ui/panels/SettingPanel.h"
#include "ui/panels/views/Hud.h"
#include "ui/panels/views/LevelSelectButton.h"
#include "ui/panels/views/LevelSelectionScreen.h"
#include "ui/panels/views/SplashScreen.h"
#include "ui/panels/views/UIManager.h"
#include "ui/panels/views/UIUtils.h"

using Korvane::Core::LevelSelectButton;
using Korvane::Core::LevelSelectionScreen;
using Korvane::Core::SplashScreen;
using Korvane::Core::UIUtils;
using Korvane::Core::View;
using ViewManager = Korvane::Core::UIManager;

namespace {

// A view manager with two screens under its root, one of them placed inactive.
class ViewManagerTest : public ::testing::Test {
protected:
    ViewManagerTest() {
        // Both views are in place, one already inactive, before the manager is added, and its root
        // is set before the first step, so the manager finds them under that root when it starts.
        engine::GameObject* root = engine::GameObject::Create("Views");
        root->AddComponent<engine::ui::RectTransform>();
        engine::GameObject* a = engine::GameObject::Create("Splash", &root->transform());
        a->AddComponent<engine::ui::RectTransform>();
        splash = a->AddComponent<SplashScreen>();
        engine::GameObject* b = engine::GameObject::Create("Hud", &root->transform());
        b->AddComponent<engine::ui::RectTransform>();
        hud = b->AddComponent<Korvane::Core::Hud>();
        b->SetActive(false);
        manager = root->AddComponent<ViewManager>();
        manager->m_Root = root->GetComponent<engine::ui::RectTransform>();
        world.Step();
    }
    // This reads the object's own active flag, the one showing and hiding a view changes, whatever
    // its parents are.
    bool Shown(const View* v) const { return v->gameObject().ActiveSelf(); }

    // As a member, the world exists before the constructor body creates objects in it, and it
    // lives until the test ends.
    engine::World world;
    ViewManager* manager = nullptr;
    SplashScreen* splash = nullptr;
    Korvane::Core::Hud* hud = nullptr;
};

TEST_F(ViewManagerTest, StartsWithEveryViewHiddenAndAnEmptyHistory) {
    ASSERT_EQ(manager->Views().size(), 2u) << "inactive views are found too";
    EXPECT_FALSE(Shown(splash));
    EXPECT_FALSE(Shown(hud));
    EXPECT_EQ(manager->CurrentView(), nullptr);
    EXPECT_EQ(manager->GetView<Korvane::Core::Hud>(), hud);
    EXPECT_EQ(manager->GetView<LevelSelectionScreen>(), nullptr);
    manager->Show<LevelSelectionScreen>(true);  // none: nothing happens
    EXPECT_EQ(manager->CurrentView(), nullptr);
}

TEST_F(ViewManagerTest, GoingBackWithNoHistoryDoesNothing) {
    manager->GoBack();
    EXPECT_EQ(manager->CurrentView(), nullptr);
    // Passing false records no history, so the GoBack after it has nowhere to go and must leave
    // the splash on screen.
    manager->Show(splash, false);
    manager->GoBack();
    EXPECT_EQ(manager->CurrentView(), splash);
    EXPECT_TRUE(Shown(splash));
}

TEST_F(ViewManagerTest, ShowingWithoutHistoryTwiceKeepsTheHistoryAndGoingBackReturns) {
    manager->Show(splash, false);
    manager->Show(hud, false);
    // Neither call asked to be remembered, so replacing the splash with the HUD adds nothing to
    // the history.
    EXPECT_EQ(manager->HistoryCount(), 0u);
    EXPECT_FALSE(Shown(splash));
    EXPECT_TRUE(Shown(hud));

    manager->Show(splash, true);  // the HUD is remembered
    EXPECT_EQ(manager->HistoryCount(), 1u);
    manager->GoBack();
    EXPECT_EQ(manager->CurrentView(), hud);
    EXPECT_TRUE(Shown(hud));
    EXPECT_FALSE(Shown(splash));
    EXPECT_EQ(manager->HistoryCount(), 0u) << "going back does not remember where it came from";
    // CloseAll hides the current view as well and leaves none current.
    manager->CloseAll();
    EXPECT_EQ(manager->CurrentView(), nullptr);
    EXPECT_FALSE(Shown(hud));
}

TEST_F(ViewManagerTest, TheHudWritesGoldOnlyWhenItChangesAndMovesItsBar) {
    engine::GameObject* label = engine::GameObject::Create("Gold", &hud->transform());
    auto* text = label->AddComponent<engine::ui::Text>();
    engine::GameObject* bar = engine::GameObject::Create("Xp", &hud->transform());
    auto* slider = bar->AddComponent<engine::ui::Slider>();
    // The HUD was added bare, so its label and bar are attached by hand before any value is set.
    hud->m_GoldText = text;
    hud->m_XpSlider = slider;
    // The gold starts at 0, so setting 0 counts as no change and the label keeps its initial text.
    hud->SetGoldValue(0);
    EXPECT_EQ(text->text(), "") << "unchanged: not written";
    hud->SetGoldValue(1250);
    EXPECT_EQ(text->text(), "1250");
    EXPECT_EQ(hud->GoldValue(), 1250);
    hud->SetXpValue(0.5f);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    EXPECT_EQ(hud->XpSlider(), slider);
}

TEST_F(ViewManagerTest, TheHudWritesTheLevelNumberOnlyWhenTheLevelChanges) {
    engine::GameObject* label = engine::GameObject::Create("Level", &hud->transform());
    auto* text = label->AddComponent<engine::ui::Text>();
    hud->m_LevelText = text;
    struct Case {
        int level;
        const char* shown;
    };
    // The label shows the level plus one. For 2147483647 that sum no longer fits a 32-bit int, so
    // it has to be worked out in a wider type to read 2147483648.
    for (const Case& c : {Case{0, "Level 1"}, Case{7, "Level 8"}, Case{2147483647, "Level 2147483648"}}) {
        // Unlike the gold, a first level of 0 is written: the label must read Level 1 from the
        // start.
        hud->SetLevelValue(c.level);
        EXPECT_EQ(text->text(), c.shown) << c.level;
        EXPECT_EQ(hud->LevelValue(), c.level);
    }
    // A foreign text makes a write visible: had the same level been written again, this text would
    // be gone.
    text->SetText("changed elsewhere");
    hud->SetLevelValue(2147483647);
    EXPECT_EQ(text->text(), "changed elsewhere") << "the same level is not written again";
}

TEST_F(ViewManagerTest, AViewMadeLaterJoinsHiddenOnceAndShowsLikeTheOthers) {
    engine::GameObject* late = engine::GameObject::Create("Late", &manager->transform());
    late->AddComponent<engine::ui::RectTransform>();
    auto* screen = late->AddComponent<LevelSelectionScreen>();
    // A view is shown first, so the test can tell whether adding another one disturbs it.
    manager->Show(splash, false);
    manager->Add(screen);
    // The repeat is deliberate: adding a view already in the list must not make a second entry.
    manager->Add(screen);
    EXPECT_EQ(manager->Views().size(), 3u) << "added once";
    EXPECT_FALSE(Shown(screen));
    EXPECT_EQ(manager->CurrentView(), splash) << "adding shows nothing";
    EXPECT_EQ(manager->GetView<LevelSelectionScreen>(), screen);
    // Here the splash is remembered, which is why the GoBack below returns to it.
    manager->Show<LevelSelectionScreen>(true);
    EXPECT_TRUE(Shown(screen));
    EXPECT_FALSE(Shown(splash));
    manager->GoBack();
    EXPECT_EQ(manager->CurrentView(), splash);
    // A null view is ignored and the list keeps its three entries.
    manager->Add(nullptr);
    EXPECT_EQ(manager->Views().size(), 3u);
}

// One safe area in pixels and the anchors expected from it, as shares of the screen from 0 to 1.
struct SafeCase {
    const char* name;
    engine::Rect safe;
    engine::Vector2 min, max;
};

TEST(UIUtils, ResizeToSafeAreaAnchorsToTheShareOfTheScreen) {
    engine::World world;
    // The size gives easy shares: a safe area from y 100 with height 1800 on a screen 2000 high
    // gives anchors 100 / 2000 = 0.05 and 1900 / 2000 = 0.95.
    engine::Screen::SetSize(1000, 2000);
    engine::GameObject* object = engine::GameObject::Create("Layer");
    auto* rect = object->AddComponent<engine::ui::RectTransform>();
    const std::vector<SafeCase> cases{
        {"full screen", {0, 0, 1000, 2000}, {0, 0}, {1, 1}},
        {"notch and home bar", {0, 100, 1000, 1800}, {0, 0.05f}, {1, 0.95f}},
        {"landscape cut-out", {50, 0, 900, 2000}, {0.05f, 0}, {0.95f, 1}},
    };
    for (const SafeCase& c : cases) {
        engine::Screen::SetSafeArea(c.safe);
        UIUtils::ResizeToSafeArea(rect, nullptr);
        EXPECT_NEAR(rect->anchorMin().x, c.min.x, 1e-6f) << c.name;
        EXPECT_NEAR(rect->anchorMin().y, c.min.y, 1e-6f) << c.name;
        EXPECT_NEAR(rect->anchorMax().x, c.max.x, 1e-6f) << c.name;
        EXPECT_NEAR(rect->anchorMax().y, c.max.y, 1e-6f) << c.name;
    }
    // A try block is used, not EXPECT_THROW, because the message must also name the argument that
    // was missing.
    try {
        UIUtils::ResizeToSafeArea(nullptr, nullptr);
        ADD_FAILURE() << "no rectangle must throw";
    } catch (const engine::ArgumentError& e) {
        EXPECT_NE(std::string(e.what()).find("rectTransform"), std::string::npos);
    }
    // Screen is set through static calls and not through this world, so the test puts back a plain
    // size and an empty safe area when it is done.
    engine::Screen::SetSafeArea({});
    engine::Screen::SetSize(1080, 1920);
}

// Without a recycling list the screen makes one button per level under its root, from a template.
TEST(LevelSelectionScreen, WithoutAListItMakesOneButtonPerLevelUnlockedToTheProgress) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("crowdbus-views-" + std::to_string(::getpid()))).string();
    engine::Paths::EnsureDirectory(dir);
    engine::KeyValueStore store;
    store.Open(dir + "/prefs.json");
    // A directory left by an earlier run with the same process id could still hold keys, so the
    // store is emptied before the progress is written.
    store.DeleteAll();
    store.SetInt("LevelProgress", 2);
    {
        // The world gets a pointer to the store, so it lives in an inner block and is gone before
        // the store is closed and its directory removed.
        engine::WorldConfig config;
        config.store = &store;
        engine::World world(config);
        MOLVE::Manager::LevelManager::Instance()->SetLevelCount(5);
        engine::GameObject* root = engine::GameObject::Create("Screen");
        root->AddComponent<engine::ui::RectTransform>();
        engine::GameObject* list = engine::GameObject::Create("Buttons", &root->transform());
        list->AddComponent<engine::ui::RectTransform>();
        // The template sits beside the button list, not inside it, so the child count checked
        // below covers just the buttons made from it.
        engine::GameObject* item = engine::GameObject::Create("Level", &root->transform());
        item->AddComponent<engine::ui::RectTransform>();
        item->AddComponent<engine::ui::Image>();
        item->AddComponent<engine::ui::Button>();
        auto* buttonTemplate = item->AddComponent<LevelSelectButton>();
        engine::GameObject* label = engine::GameObject::Create("Label", &item->transform());
        buttonTemplate->m_Text = label->AddComponent<engine::ui::Text>();
        auto* screen = root->AddComponent<LevelSelectionScreen>();
        // Template and root are set before the first step, since the screen makes its buttons
        // during that step.
        screen->m_LevelButtonTemplate = buttonTemplate;
        screen->m_LevelButtonsRoot = list->GetComponent<engine::ui::RectTransform>();
        world.Step();

        ASSERT_EQ(screen->Buttons().size(), 5u);
        EXPECT_EQ(list->transform().ChildCount(), 5);
        EXPECT_FALSE(item->ActiveSelf()) << "the template is put away";
        for (int i = 0; i < 5; ++i) {
            const LevelSelectButton* button = screen->Buttons()[static_cast<std::size_t>(i)].Get();
            EXPECT_EQ(button->m_Index, i);
            EXPECT_EQ(button->m_Text->text(), std::to_string(i + 1));
            // Progress is the highest unlocked index, counted from zero: a progress of 2 opens
            // buttons 0, 1 and 2 and leaves 3 and 4 locked.
            EXPECT_EQ(button->m_Button->interactable(), i <= 2) << i;
        }
        screen->Buttons()[1].Get()->OnClick();
        EXPECT_EQ(MOLVE::Manager::LevelManager::Instance()->Level(), 1) << "an unlocked one is chosen";
    }
    store.Close();
    std::filesystem::remove_all(dir);
}

// The level list of the running game, opened from the settings.
class LevelListTest : public GameRunTest {
protected:
    // Boots the game and goes to the level list the way a player does, through the settings button
    // and then the levels button. Stored values can be changed through prepare. On success, views
    // and screen are set and the list is the current view.
    void BootAt(int storedLevel, const std::function<void(engine::KeyValueStore&)>& prepare = {}) {
        Boot(storedLevel, prepare);
        auto* setting = Panel<MOLVE::UIFramework::SettingPanel>();
        ASSERT_NE(setting, nullptr);
        Tap(*setting->SettingBtn);
        // The levels button has to be active in the hierarchy before it can be tapped, so the
        // settings get half a second to open.
        world->StepFrames(30);
        ASSERT_TRUE(setting->SettingBtn_LevelsBtn->gameObject().ActiveInHierarchy());
        Tap(*setting->SettingBtn_LevelsBtn);
        world->StepFrames(2);
        views = ViewManager::Loaded();
        ASSERT_NE(views, nullptr);
        screen = views->GetView<LevelSelectionScreen>();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(views->CurrentView(), screen);
    }
    // The level buttons now made, by the entry each shows.
    std::vector<LevelSelectButton*> Buttons() const {
        std::vector<LevelSelectButton*> buttons;
        screen->gameObject().GetComponentsInChildren<LevelSelectButton>(buttons);
        // Sorting by index lets tests use position as level number without relying on the order of
        // the objects in the hierarchy.
        std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->m_Index < b->m_Index; });
        return buttons;
    }
    ViewManager* views = nullptr;
    LevelSelectionScreen* screen = nullptr;
};

// Counts the object itself plus everything below it, by recursion: an object with two childless
// children gives 3.
int CountObjects(const engine::GameObject& object) {
    int count = 1;
    for (int i = 0; i < object.transform().ChildCount(); ++i)
        count += CountObjects(object.transform().GetChild(i)->gameObject());
    return count;
}

// Adds up the trees under the root objects of every scene now loaded, so objects made in any of
// them change the total.
int CountSceneObjects() {
    int count = 0;
    for (int s = 0; s < engine::SceneManager::sceneCount(); ++s) {
        std::vector<engine::GameObject*> roots;
        engine::SceneManager::GetSceneAt(s).GetRootGameObjects(roots);
        for (const engine::GameObject* root : roots) count += CountObjects(*root);
    }
    return count;
}

TEST_F(GameRunTest, TheLevelListIsMadeTheFirstTimeItOpensAndOnlyThen) {
    Boot(0);
    auto* views = ViewManager::Loaded();
    ASSERT_NE(views, nullptr) << "the view manager is made with the panels";
    EXPECT_EQ(views->GetView<LevelSelectionScreen>(), nullptr);
    EXPECT_EQ(engine::FindObjectOfType<LevelSelectionScreen>(true), nullptr) << "nothing of it at start-up";
    // Taken before the first open, this is the base against which the list's own objects are
    // measured.
    const int before = CountSceneObjects();

    auto* setting = Panel<MOLVE::UIFramework::SettingPanel>();
    ASSERT_NE(setting, nullptr);
    // The first pass has to create the screen and the second has to find it again; both must end
    // with nothing current.
    for (int open = 0; open < 2; ++open) {
        Tap(*setting->SettingBtn);
        world->StepFrames(30);
        Tap(*setting->SettingBtn_LevelsBtn);
        world->StepFrames(2);
        auto* screen = views->GetView<LevelSelectionScreen>();
        ASSERT_NE(screen, nullptr) << open;
        EXPECT_EQ(views->CurrentView(), screen) << open;
        EXPECT_TRUE(screen->gameObject().ActiveInHierarchy()) << open;
        EXPECT_GT(CountSceneObjects(), before + 10) << "its card, buttons and list items";
        screen->OnBackButtonClicked();
        world->StepFrames(2);
        EXPECT_EQ(views->CurrentView(), nullptr) << open;
    }
    std::vector<LevelSelectionScreen*> screens;
    // The list is closed by now, so inactive objects are asked for too; otherwise the hidden
    // screen would be missed.
    views->gameObject().GetComponentsInChildren<LevelSelectionScreen>(screens, true);
    EXPECT_EQ(screens.size(), 1u) << "a second open reuses the first one's";
}

TEST_F(LevelListTest, ButtonsAreUnlockedUpToTheProgressAndShowTheirNumbers) {
    // Starting at level 2 gives a progress of 2 as well, so among the first five entries 0 to 2
    // are open and 3 and 4 show their lock.
    BootAt(2);
    const std::vector<LevelSelectButton*> buttons = Buttons();
    ASSERT_GE(buttons.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const bool unlocked = i <= 2;
        EXPECT_EQ(buttons[i]->m_Index, static_cast<int>(i));
        EXPECT_EQ(buttons[i]->m_Text->text(), std::to_string(i + 1));
        EXPECT_EQ(buttons[i]->m_IsUnlocked, unlocked) << i;
        EXPECT_EQ(buttons[i]->m_Button->interactable(), unlocked) << i;
        EXPECT_EQ(buttons[i]->m_Lock->gameObject().ActiveSelf(), !unlocked) << i;
    }
    EXPECT_LT(buttons.size(), 30u) << "a recycling list: fewer buttons than levels";
    EXPECT_EQ(MOLVE::Manager::LevelManager::Instance()->LevelCount(), 30);
}

TEST_F(LevelListTest, ALockedLevelCannotBeStartedAndAnUnlockedOneStartsThere) {
    BootAt(2);
    // Entry 4 lies beyond the progress of 2. The frames after the tap give a wrong start time to
    // show before the list and the stored level are checked.
    Tap(*Buttons()[4]);
    world->StepFrames(10);
    EXPECT_EQ(views->CurrentView(), screen) << "still open";
    EXPECT_EQ(store().GetInt("Level", -1), 2);

    // Choosing an earlier level moves the stored level from 2 to 1 but must not lower the
    // progress.
    Tap(*Buttons()[1]);
    EXPECT_EQ(store().GetInt("Level", -1), 1);
    EXPECT_EQ(store().GetInt("LevelProgress", -1), 2) << "how far the player got is kept";
    EXPECT_EQ(views->CurrentView(), nullptr) << "closed once the finger is up";
    // The change of level takes a number of frames, so the test waits for the state and gives up
    // after 600.
    ASSERT_TRUE(world->StepUntil([&] { return State() == "Play 1"; }, 600)) << State();
    EXPECT_FALSE(BusReleased()) << "the tap was the list's; the level waits for its own";
}

TEST_F(LevelListTest, ADamagedStoreStillGivesASaneList) {
    BootAt(0, [](engine::KeyValueStore& s) {
        // Both numbers are below any real level, as a damaged file might hold them; the list must
        // still open with just the first level unlocked.
        s.SetInt("Level", -40);
        s.SetInt("LevelProgress", -3);
    });
    EXPECT_EQ(LevelSelectionScreen::Progress(), 0);
    const std::vector<LevelSelectButton*> buttons = Buttons();
    ASSERT_GE(buttons.size(), 2u);
    EXPECT_TRUE(buttons[0]->m_IsUnlocked);
    EXPECT_FALSE(buttons[1]->m_IsUnlocked);
    // A negative index is refused with an exception, so it can never be stored as the chosen
    // level.
    EXPECT_THROW(screen->OnClick(-1), engine::InvalidOperation);
    // The default is 0 here, so reading -3 proves that the key is still there with its old value.
    EXPECT_EQ(store().GetInt("LevelProgress", 0), -3) << "a damaged value is read as 0, not rewritten";
}

TEST_F(LevelListTest, AHugeProgressUnlocksEveryLevelAndQuickPlayTakesTheFurthest) {
    // This is the largest 32-bit int, so any step that adds one to the progress before comparing
    // would overflow.
    BootAt(0, [](engine::KeyValueStore& s) { s.SetInt("LevelProgress", 2147483647); });
    for (LevelSelectButton* button : Buttons()) EXPECT_TRUE(button->m_IsUnlocked) << button->m_Index;
    screen->OnQuickPlayButtonClicked();
    EXPECT_EQ(store().GetInt("Level", -1), 2147483647);
    // The store keeps the full number while the level played wraps round at 20: 2147483647 % 20 is
    // 7, so the state to wait for is Play 7.
    ASSERT_TRUE(world->StepUntil([&] { return State() == "Play " + std::to_string(2147483647 % 20); }, 600))
        << State();
}

}  // namespace
