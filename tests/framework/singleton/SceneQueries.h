#pragma once

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace singleton_test {

// Live root objects with this name, over every scene (the surviving-objects scene included).
inline int CountRoots(const std::string& name) {
    int count = 0;
    for (auto& scene : engine::World::Get().Scenes()) {
        if (scene->templates) continue;
        for (auto& root : scene->roots)
            if (root->IsAlive() && root->Name() == name) ++count;
    }
    return count;
}

inline std::string SceneNameOf(const engine::GameObject& object) {
    return object.GetScene().Name();
}

}  // namespace singleton_test
