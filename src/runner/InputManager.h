/*
 * Declares the component that compares the finger's position with the previous frame's and passes
 * the difference, as a share of the screen width, to PlayerController.
 */
#pragma once

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"

namespace Korvane::Runner {

// Turns a finger's horizontal drag into the bus's steering.
class InputManager final : public engine::Component {
public:
    static InputManager* Instance() { return s_Instance.Get(); }

    bool HasInput() const { return m_HasInput; }

    // Serialised (editor) fields.
    float m_InputSensitivity = 1.5f;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<InputManager> s_Instance;

    bool m_HasInput = false;
    engine::Vector3 m_InputPosition{0, 0, 0};
    // Set to the current position on a touch's first frame, so that frame steers by zero.
    engine::Vector3 m_PreviousInputPosition{0, 0, 0};
};

}  // namespace Korvane::Runner
