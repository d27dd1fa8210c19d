#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace Korvane::Runner {

// Named access to a few stored values of the runner template; every access reads or writes the
// device store directly.
class SaveManager final : public engine::Component {
public:
    static SaveManager* Instance() { return s_Instance.Get(); }

    static std::int32_t LevelProgress();
    static void SetLevelProgress(std::int32_t value);
    static std::int32_t Currency();
    static void SetCurrency(std::int32_t value);
    static float XP();
    static void SetXP(float value);
    static std::int32_t QualityLevel();
    static void SetQualityLevel(std::int32_t value);
    static bool IsQualityLevelSaved();

protected:
    void Awake() override { s_Instance = this; }

private:
    static inline engine::Ref<SaveManager> s_Instance;
};

}  // namespace Korvane::Runner
