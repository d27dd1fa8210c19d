#pragma once

#include <string>

#include "platform/core/Asset.h"

namespace Korvane::Core {

// A level entry of the game's sequence: a scene to load, or a definition the runner builds from.
class AbstractLevelData : public engine::Asset {
protected:
    AbstractLevelData() = default;
};

// A level entry that names a scene to load.
class SceneRef final : public AbstractLevelData {
public:
    std::string m_ScenePath;
};

}  // namespace Korvane::Core
