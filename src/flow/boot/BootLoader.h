#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace Korvane::Gameplay {

// The boot scene's one component: makes the sequence manager and starts it.
class BootLoader final : public engine::Component {
public:
    engine::Ref<engine::GameObject> m_SequenceManagerTemplate;

protected:
    void Start() override;
};

}  // namespace Korvane::Gameplay
