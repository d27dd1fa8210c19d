#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string_view>

#include "framework/update/UpdateManager.h"
#include "fx/anim/UnClickPunchSelf.h"
#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace animtest {

inline void ExpectNear(const engine::Vector3& actual, const engine::Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A headless world with the update dispatcher running and a scripted finger.
class AnimTest : public ::testing::Test {
protected:
    AnimTest() {
        engine::Screen::SetSize(1080, 1920);
        world.SetInputSource(&input);
        // Once a dispatcher was disabled, removals are ignored for the rest of its world; every
        // test has a world of its own.
        EXPECT_FALSE(MOLVE::Manager::MonoSingleton<MOLVE::Manager::UpdateManager>::IsApplicationOut())
            << "run one test per process (ctest, or --gtest_filter)";
        MOLVE::Manager::UpdateManager::Instance();
        // The shared pulse is process-wide; each test starts it afresh.
        UnClickPunchSelf::ward = PunchWard::Forward;
        UnClickPunchSelf::time = 0;
        UnClickPunchSelf::useInstanceCount = 0;
    }

    // A live copy of a template written inline, as content would be.
    engine::GameObject* Spawn(std::string_view json) {
        engine::GameObject* source =
            engine::Resources::TemplateFromJson(nlohmann::json::parse(json), "inline.json");
        return source != nullptr ? engine::Instantiate(*source) : nullptr;
    }

    static bool Registered(const MOLVE::Manager::IUpdate* update) {
        for (const auto& r : MOLVE::Manager::UpdateManager::Instance()->inspectorMap()[0])
            if (r.Live() == update) return true;
        return false;
    }

    engine::World world;
    engine::ScriptedInput input;
};

}  // namespace animtest
