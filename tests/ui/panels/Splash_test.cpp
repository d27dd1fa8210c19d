/*
 * Checks the splash card: whether it may show, how long it stays and fades, how the loading bar
 * waits for it, and how the shipped card fits various screens. SplashTest builds a bare card and
 * bar by hand and steps its own world, while the later tests load the shipped templates.
 * SplashPolicy holds the permission for the current world and hands out one show, so it has to be
 * set after the world exists and before a card is made.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/game/SplashPolicy.h"
#include "platform/core/GameObject.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "ui/panels/LoadingPanel.h"
#include "ui/panels/views/SplashScreen.h"

using Korvane::Core::SplashPolicy;
using Korvane::Core::SplashScreen;

namespace {

// The splash card over a loading bar that waits for it, as the loading scene places them.
class SplashTest : public ::testing::Test {
protected:
    void Make(bool allowed) {
        world.SetInputSource(&input);
        // Has to come before MakeSplash, because the card settles whether it shows while it is
        // being made.
        SplashPolicy::Allow(allowed);
        engine::GameObject* root = engine::GameObject::Create("LoadingCanvas");
        root->AddComponent<engine::ui::RectTransform>();
        loading = root->AddComponent<LoadingPanel>();
        splash = MakeSplash(*root);
        // Linked before the first step, so the bar knows of the splash from its first frame.
        loading->splash = splash;
    }
    SplashScreen* MakeSplash(engine::GameObject& parent) {
        engine::GameObject* card = engine::GameObject::Create("Splash", &parent.transform());
        card->AddComponent<engine::ui::RectTransform>();
        auto* group = card->AddComponent<engine::ui::CanvasGroup>();
        auto* screen = card->AddComponent<SplashScreen>();
        // A card built by hand has no group linked, so it is set here before a frame can run a
        // fade on it.
        screen->m_Group = group;
        return screen;
    }
    // Frames until the loading bar asks for the next scene, or -1 within `limit`.
    int FramesUntilLoading(int limit) {
        // Counts from 1: a bar that asks during the first step gives 1. The world is left at that
        // frame, so callers can go on checking there.
        for (int frame = 1; frame <= limit; ++frame) {
            world.Step();
            if (loading->IsSceneLoading()) return frame;
        }
        return -1;
    }
    float Alpha() const { return splash->m_Group->alpha(); }

    engine::ScriptedInput input;  // outlives the world that reads it
    engine::World world;
    LoadingPanel* loading = nullptr;
    SplashScreen* splash = nullptr;
};

TEST_F(SplashTest, WhereTheRunMayNotShowItItIsHiddenBeforeTheFirstFrameAndDelaysNothing) {
    Make(false);
    EXPECT_FALSE(splash->gameObject().ActiveSelf()) << "hidden when made, before anything is drawn";
    EXPECT_FALSE(splash->Showing());
    // A loading bar with no splash at all, beside it.
    engine::GameObject* plain = engine::GameObject::Create("Plain");
    // This bar has no splash linked and serves as the measure for the one that has.
    plain->AddComponent<engine::ui::RectTransform>();
    const LoadingPanel* alone = plain->AddComponent<LoadingPanel>();
    const int frames = FramesUntilLoading(200);
    // 1.5 s at 60 frames a second are 90 frames, with one frame of play on either side.
    EXPECT_GE(frames, 89) << "about 1.5 s of bar at 60 frames a second";
    EXPECT_LE(frames, 91);
    EXPECT_TRUE(alone->IsSceneLoading()) << "in the same frame as the bar without a splash";
}

TEST_F(SplashTest, ItStaysItsTimeThenFadesOutAndTheLoadingWaitsUnderIt) {
    Make(true);
    EXPECT_TRUE(splash->Showing());
    // One second is 60 frames, still short of the 72 that make up 1.2 s.
    world.StepFrames(60);
    EXPECT_TRUE(splash->Showing());
    EXPECT_FLOAT_EQ(Alpha(), 1.0f) << "not fading before its 1.2 s";
    // Now 80 frames have passed, 8 into a fade of 18, so the alpha has to lie between its two
    // ends.
    world.StepFrames(20);
    EXPECT_TRUE(splash->Showing());
    EXPECT_LT(Alpha(), 1.0f) << "fading";
    EXPECT_GT(Alpha(), 0.0f);
    const int frames = FramesUntilLoading(400);
    EXPECT_FALSE(splash->gameObject().ActiveSelf());
    // The bar starts after the splash's 1.5 s (1.2 s and a 0.3 s fade), 10 frames from here, and
    // takes its own 1.5 s.
    EXPECT_GE(frames, 98);
    EXPECT_LE(frames, 102);
}

TEST_F(SplashTest, ATapCutsItShortToItsFade) {
    Make(true);
    world.StepFrames(5);
    // Pressed at the next frame and held for two, long before the card's own fade would begin at
    // 1.2 s.
    input.Tap(world.Frame() + 1, {540, 960}, 2);
    world.StepFrames(2);
    EXPECT_LT(Alpha(), 1.0f) << "the tap starts the fade at once";
    // The fade needs 18 frames, so 25 are enough for a card cut short. Without the tap it would
    // stay until frame 90, and only about 32 have run.
    world.StepFrames(25);
    EXPECT_FALSE(splash->Showing()) << "gone within the 0.3 s fade of the tap";
    EXPECT_FALSE(splash->gameObject().ActiveSelf());
}

TEST_F(SplashTest, AFingerAlreadyDownIsNotATap) {
    world.SetInputSource(&input);
    // The finger goes down before the card exists and is not lifted, so the card never sees a new
    // press.
    input.Press(world.Frame() + 1, {100, 100});
    world.StepFrames(2);
    Make(true);
    // Thirty frames are fewer than the 72 before the normal fade but more than the 18 a fade
    // takes. Had the held finger counted as a tap, the card would be gone by now.
    world.StepFrames(30);
    EXPECT_TRUE(splash->Showing());
    EXPECT_FLOAT_EQ(Alpha(), 1.0f) << "held from before it showed";
}

TEST_F(SplashTest, ItShowsOnceInARunHoweverOftenItsSceneComesBack) {
    Make(true);
    engine::GameObject* again = engine::GameObject::Create("LoadingCanvas2");
    again->AddComponent<engine::ui::RectTransform>();
    // The first card has used up this world's one show, so the second must hide at once and leave
    // the first alone.
    SplashScreen* second = MakeSplash(*again);
    EXPECT_TRUE(splash->Showing());
    EXPECT_FALSE(second->Showing());
    EXPECT_FALSE(second->gameObject().ActiveSelf());
}

TEST(SplashPolicy, EachWorldStartsWithoutASplashAndShowsItOnce) {
    {
        engine::World world;
        EXPECT_FALSE(SplashPolicy::Allowed());
        // Asking without permission gives no show and does not spend it either: the call after
        // Allow still succeeds.
        EXPECT_FALSE(SplashPolicy::TakeShow());
        SplashPolicy::Allow(true);
        EXPECT_TRUE(SplashPolicy::TakeShow());
        // Permission stays a single show, so a second request is refused.
        EXPECT_FALSE(SplashPolicy::TakeShow());
    }
    // The first world has ended with its block, so what this one reads is a fresh start.
    engine::World next;
    EXPECT_FALSE(SplashPolicy::Allowed()) << "a new world forgets the last one's choice";
}

// The shipped card: its fade is its own group's, and its numbers are short.
TEST(SplashContent, TheShippedCardIsShortAndFadesAsAWhole) {
    engine::World world;
    engine::Paths::SetAssetsDirectory(CROWDBUS_ASSETS_DIR);
    // The template is read without being instantiated, so no card runs and no permission is
    // needed.
    const engine::GameObject* source = engine::Resources::LoadTemplate("UI/Splash");
    ASSERT_NE(source, nullptr);
    const auto* card = source->GetComponent<SplashScreen>();
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->m_Group.Get(), nullptr);
    // The group has to sit on the card's own object; on a child it would fade that part and leave
    // the rest standing.
    EXPECT_EQ(&card->m_Group->gameObject(), &card->gameObject());
    EXPECT_GT(card->m_Duration, 0.0f);
    // Stay and fade are counted together: 1.2 s with a fade of 0.3 s makes 1.5 s and would pass.
    EXPECT_LE(card->m_Duration + card->m_FadeTime, 2.0f) << "a splash, not a wait";
}

}  // namespace

namespace {

// One screen size in pixels to lay the card out on. The name becomes part of the test's name, so
// it must be unique and made of letters, digits or underscores.
struct ScreenShape {
    const char* name;
    int width, height;
};

// The card's bus, title, tagline and hint each whole on screen and apart, upright or on its side.
class SplashLayout : public ::testing::TestWithParam<ScreenShape> {};

TEST_P(SplashLayout, ItsPartsSitApartOnScreen) {
    engine::World world;
    engine::Paths::SetAssetsDirectory(CROWDBUS_ASSETS_DIR);
    // Set before the templates are instantiated, so canvas and card are laid out for this shape.
    engine::Screen::SetSize(GetParam().width, GetParam().height);
    // Without this the card would hide itself when made and the check for an active card below
    // would fail.
    SplashPolicy::Allow(true);
    engine::GameObject* root = engine::Instantiate(*engine::Resources::LoadTemplate("UI/[UIManager]"));
    engine::ui::Canvas* canvas = root->GetComponentInChildren<engine::ui::Canvas>(true);
    ASSERT_NE(canvas, nullptr);
    engine::GameObject* card =
        engine::Instantiate(*engine::Resources::LoadTemplate("UI/Splash"), &canvas->transform());
    ASSERT_TRUE(card->ActiveInHierarchy());
    world.Step();
    // Brings the layout up to date before the rectangles are read, so they are not left over from
    // an earlier pass.
    engine::ui::Canvas::ForceUpdateCanvases();
    const engine::Rect screen{0, 0, static_cast<float>(GetParam().width),
                              static_cast<float>(GetParam().height)};
    const char* parts[] = {"Bus", "Title", "Tagline", "Hint"};
    std::vector<engine::Rect> rects;
    for (const char* part : parts) {
        // The parts are found by name, so renaming one in the template has to be matched in the
        // list above.
        const engine::Transform* found = card->transform().Find(part);
        ASSERT_NE(found, nullptr) << part;
        const engine::Rect r = found->gameObject().GetComponent<engine::ui::RectTransform>()->ScreenRect();
        EXPECT_GE(r.x, screen.x) << part;
        EXPECT_GE(r.y, screen.y) << part;
        EXPECT_LE(r.xMax(), screen.xMax()) << part;
        EXPECT_LE(r.yMax(), screen.yMax()) << part;
        rects.push_back(r);
    }
    // Starting j after i compares a pair once and never a part with itself: four parts give six
    // pairs.
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            const engine::Rect& a = rects[i];
            const engine::Rect& b = rects[j];
            // Two rectangles overlap only if they do so on both axes. The comparisons are strict,
            // so parts that merely touch pass: one ending at x = 100 and one starting there are
            // apart.
            const bool overlap = a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
            EXPECT_FALSE(overlap) << parts[i] << " and " << parts[j];
        }
    // The size is set through a static call and would otherwise carry over to later tests.
    engine::Screen::SetSize(1080, 1920);
}

// Runs the layout test once per shape. The lambda puts the shape's name in the test name in place
// of an index, so a failure names the screen, such as "Landscape".
INSTANTIATE_TEST_SUITE_P(Shapes, SplashLayout,
                         ::testing::Values(ScreenShape{"Phone", 1080, 1920}, ScreenShape{"Tall", 1080, 2340},
                                           ScreenShape{"Tablet", 1536, 2048},
                                           ScreenShape{"Landscape", 1920, 1080},
                                           ScreenShape{"WideWindow", 960, 540}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
