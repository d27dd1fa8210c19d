// The window loop's handling of what the desktop tells it: focus and minimising reach the game's
// pause detector, a resize changes the screen and the frame, F1 toggles the debug overlay and a
// held mouse button is the first finger. Events are queued before a one-frame run, which reads
// them all before its step.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "flow/game/AppPauseDetector.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/debug/DebugOverlay.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/window/WindowRun.h"

namespace windowtest {
namespace {

// Writes down every focus and pause notice it gets, in order.
class NoticeRecorder final : public engine::Component {
public:
    void OnApplicationFocus(bool focused) override { notices.push_back(focused ? "focus" : "blur"); }
    void OnApplicationPause(bool paused) override { notices.push_back(paused ? "pause" : "resume"); }
    std::vector<std::string> notices;
};

class WindowRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!NoGlEs3Reason().empty()) GTEST_SKIP() << NoGlEs3Reason();
        engine::WindowRun::Settings settings;
        settings.width = 180;
        settings.height = 320;
        settings.offscreen = true;
        settings.frames = 1;
        run = engine::WindowRun::Open(settings);
        ASSERT_NE(run, nullptr);
        run->Renderer().SetPresent(false);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // what opening the window queued
        engine::GameObject* go = engine::GameObject::Create("Camera");
        go->SetTag("MainCamera");
        go->AddComponent<engine::Camera>();
    }
    void TearDown() override {
        engine::DebugOverlay::SetVisible(false);
        run.reset();
        engine::Screen::SetSize(1080, 1920);
    }
    void PushWindowEvent(Uint8 event, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(run->GetWindow().Handle());
        e.window.event = event;
        e.window.data1 = data1;
        e.window.data2 = data2;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    engine::World world;
    std::unique_ptr<engine::WindowRun> run;
};

TEST_F(WindowRunTest, FocusAndMinimisingReachThePauseDetectorInOrder) {
    engine::GameObject* game = engine::GameObject::Create("Game");
    auto* recorder = game->AddComponent<NoticeRecorder>();
    auto* detector = game->AddComponent<Korvane::Core::AppPauseDetector>();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    ASSERT_EQ(run->Run(world), 0);
    EXPECT_EQ(recorder->notices, (std::vector<std::string>{"blur", "focus", "pause"}));
    EXPECT_TRUE(detector->IsPaused()) << "minimised is paused";
}

TEST_F(WindowRunTest, RestoringAMinimisedWindowResumesAndARestoreAloneDoesNot) {
    engine::GameObject* game = engine::GameObject::Create("Game");
    auto* recorder = game->AddComponent<NoticeRecorder>();
    auto* detector = game->AddComponent<Korvane::Core::AppPauseDetector>();
    // A restore from maximised is no resume: nothing was paused.
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    ASSERT_EQ(run->Run(world), 0);
    EXPECT_EQ(recorder->notices, (std::vector<std::string>{"pause", "resume"}));
    EXPECT_FALSE(detector->IsPaused());
}

TEST_F(WindowRunTest, ResizingChangesTheScreenAndTheFrame) {
    SDL_SetWindowSize(run->GetWindow().Handle(), 240, 400);
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 240, 400);
    ASSERT_EQ(run->Run(world), 0);
    EXPECT_EQ(engine::Screen::width(), 240);
    EXPECT_EQ(engine::Screen::height(), 400);
    engine::PixelImage frame;
    ASSERT_TRUE(run->Renderer().ReadPixels(frame));
    EXPECT_EQ(frame.width, 240);
    EXPECT_EQ(frame.height, 400);
}

TEST_F(WindowRunTest, F1TogglesTheDebugOverlayOncePerPress) {
    engine::DebugOverlay::SetVisible(false);
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_F1;
    down.key.windowID = SDL_GetWindowID(run->GetWindow().Handle());
    SDL_Event held = down;
    held.key.repeat = 1;  // the key held down: no second toggle
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    ASSERT_EQ(SDL_PushEvent(&held), 1);
    ASSERT_EQ(run->Run(world), 0);
    EXPECT_TRUE(engine::DebugOverlay::Visible());
}

TEST_F(WindowRunTest, AHeldMouseButtonIsTheFirstFingerOfTheGame) {
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.which = 0;
    press.button.x = 45;
    press.button.y = 80;
    press.button.windowID = SDL_GetWindowID(run->GetWindow().Handle());
    ASSERT_EQ(SDL_PushEvent(&press), 1);
    ASSERT_EQ(run->Run(world), 0);
    ASSERT_EQ(engine::Input::touchCount(), 1);
    // Pixels from the bottom left, as the game counts them.
    EXPECT_FLOAT_EQ(engine::Input::GetTouch(0).position.x, 45.0f);
    EXPECT_FLOAT_EQ(engine::Input::GetTouch(0).position.y, 320.0f - 80.0f);
    EXPECT_TRUE(engine::Input::GetMouseButton(0));
}

}  // namespace
}  // namespace windowtest
