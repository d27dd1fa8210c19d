#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

// Moves the wheels outward as the body widens.
class WheelBehaviour final : public engine::Component {
public:
    static constexpr float WheelOffset = 1.4f;

    // Serialised (editor) fields: each wheel's first child is the part that moves.
    std::vector<engine::Ref<engine::Transform>> leftWheels;
    std::vector<engine::Ref<engine::Transform>> rightWheels;

    // A size (w, 1, l) from the body.
    void OnSizeChange(engine::Vector3 size);

protected:
    void Start() override;
};
