#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenSystem.h"

namespace tweentest {

inline constexpr float kFrame = 1.0f / 60.0f;

// Frames of 1/60 s a duration takes.
constexpr int Frames(float seconds) {
    return static_cast<int>(seconds * 60.0f + 0.5f);
}

class TweenTest : public ::testing::Test {
protected:
    engine::Transform& Make(const std::string& name,
                            const engine::Vector3& position = engine::Vector3(0.0f)) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform().SetLocalPosition(position);
        return go->transform();
    }

    engine::World world;
};

}  // namespace tweentest
