#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "flow/boot/SequenceManager.h"
#include "platform/audio/AudioBackend.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/services/Haptics.h"
#include "platform/ui/RectTransform.h"
#include "runner/PlayerController.h"
#include "ui/UIManager.h"

// One run of the whole game per test (its managers live and die with the test's world), driven
// through the scripted finger the bot uses.
class GameRunTest : public ::testing::Test {
protected:
    // `prepare` runs on the fresh store, before the game reads it.
    void Boot(int storedLevel, const std::function<void(engine::KeyValueStore&)>& prepare = {},
              int screenHeight = 1920) {
        const std::string dir =
            (std::filesystem::temp_directory_path() / ("crowdbus-panelrun-" + std::to_string(::getpid())))
                .string();
        std::filesystem::remove_all(dir);
        engine::Paths::EnsureDirectory(dir);
        store().Open(dir + "/prefs.json");
        store().DeleteAll();
        if (storedLevel > 0) store().SetInt("Level", storedLevel);
        if (prepare) prepare(store());
        world = std::make_unique<engine::World>(Config(dir));
        engine::Screen::SetSize(1080, screenHeight);
        engine::Haptics::SetCurrent(&haptics);
        if (audioBackend != nullptr) engine::AudioBackend::SetCurrent(audioBackend);
        world->SetInputSource(&input);
        engine::SceneManager::SetBuildList({"Scenes/Loading", "Scenes/Boot"});
        engine::SceneManager::LoadScene(1);
        ASSERT_TRUE(world->StepUntil(
            [&] {
                if (everyBootFrame) everyBootFrame();
                return State().rfind("Play", 0) == 0;
            },
            600))
            << State();
        world->StepFrames(2);
    }
    void TearDown() override {
        world.reset();
        engine::Haptics::SetCurrent(nullptr);
        store().Close();
        engine::Screen::SetSize(1080, 1920);
    }
    engine::KeyValueStore& store() { return m_Store; }
    // The game's content, data in `dir` and the fixture's store, as main() gives them.
    engine::WorldConfig Config(const std::string& dir) {
        engine::WorldConfig config;
        config.assetsDirectory = CROWDBUS_ASSETS_DIR;
        config.dataDirectory = dir;
        config.store = &m_Store;
        return config;
    }
    std::string State() {
        auto* s = engine::FindObjectOfType<Korvane::Gameplay::SequenceManager>();
        return s != nullptr ? s->CurrentStateName() : "none";
    }
    template <typename T>
    T* Panel() {
        return MOLVE::UIFramework::UIManager::Instance()->Get<T>();
    }
    // A finger tap on the middle of a control, pressed next frame and released the frame after.
    void Tap(const engine::Component& control) {
        const auto* rect = control.gameObject().GetComponent<engine::ui::RectTransform>();
        ASSERT_NE(rect, nullptr);
        const engine::Rect r = rect->ScreenRect();
        TapAt({r.x + r.width / 2, r.y + r.height / 2});
    }
    void TapAt(engine::Vector2 point) {
        input.Tap(world->Frame() + 1, point, 1);
        world->StepFrames(3);
    }
    bool BusReleased() {
        auto* player = Korvane::Runner::PlayerController::Instance();
        return player != nullptr && player->moveable;
    }

    // Called after every frame of the boot, for tests that watch what start-up shows.
    std::function<void()> everyBootFrame;
    engine::KeyValueStore m_Store;  // the device's, opened before the world and closed after it
    std::unique_ptr<engine::World> world;
    engine::ScriptedInput input;
    engine::DesktopHaptics haptics;
    engine::AudioBackend* audioBackend = nullptr;  // installed in the booted world when set
};
