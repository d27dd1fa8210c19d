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
    // Plays the level with this number next (a negative one as 0), through the same change as
    // finishing a level: the handlers start it and the number is stored.
    void SelectLevel(std::int32_t value) { SetLevel(value < 0 ? 0 : value); }
    // How many level entries the sequence has (the number picks one by remainder); 0 until told.
    std::int32_t LevelCount() const { return levelCount; }
    void SetLevelCount(std::int32_t count) { levelCount = count < 0 ? 0 : count; }

private:
    friend class Singleton<LevelManager>;
    LevelManager();
    void SetLevel(std::int32_t value);

    std::int32_t level = 0;
    std::int32_t levelCount = 0;
    engine::Delegate<std::int32_t> onLevelChange;
};

}  // namespace MOLVE::Manager
