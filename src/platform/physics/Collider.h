#pragma once

#include "platform/core/Component.h"

namespace engine {

// A physics volume. Trigger volumes report begin, persist and end contacts to the components of
// both objects (the physics system delivers them after each fixed step).
class Collider : public Component {
public:
    bool IsTrigger() const { return m_IsTrigger; }
    void SetTrigger(bool trigger) { m_IsTrigger = trigger; }

protected:
    bool m_IsTrigger = true;
};

}  // namespace engine
