#pragma once

#include <cstdint>
#include <functional>

#include "framework/singleton/Singleton.h"
#include "platform/core/Delegate.h"

namespace MOLVE::Manager {

// The persisted level number (0-based, without end) and who wants to hear when it changes.
class LevelManager final : public Singleton<LevelManager> {
public:
    static constexpr const char* LevelKey = "Level";

    std::int32_t Level() const { return level; }
    // Called at once with the current level, then on every change. There is no unregistering.
    void RegistOnLevelChangeAction(std::function<void(std::int32_t)> handler);
    // At the last 32-bit level the number stays put rather than wrap to a negative one.
    void NextLevel();
    void LastLevel() {
        if (level != 0) SetLevel(level - 1);
    }

private:
    friend class Singleton<LevelManager>;
    LevelManager();
    void SetLevel(std::int32_t value);

    std::int32_t level = 0;
    engine::Delegate<std::int32_t> onLevelChange;
};

}  // namespace MOLVE::Manager
