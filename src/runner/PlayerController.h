#pragma once

#include "platform/core/Component.h"

namespace Korvane::Runner {

// The player's bus. Movement, steering, boarding and the win come with the runner; the panels
// and the flow already reach it through `Instance()` and `moveable`.
class PlayerController final : public engine::Component {
public:
    static PlayerController* Instance() { return s_Instance.Get(); }

    // The bus may move; false until the player first touches the screen in a level.
    bool moveable = false;

protected:
    void Awake() override { s_Instance = this; }

private:
    static inline engine::Ref<PlayerController> s_Instance;
};

}  // namespace Korvane::Runner
