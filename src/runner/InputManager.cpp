#include "runner/InputManager.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "runner/PlayerController.h"

namespace Korvane::Runner {

namespace {
// The first finger still on the glass, if any.
const engine::Touch* FirstActiveTouch() {
    for (const engine::Touch& touch : engine::Input::touches())
        if (touch.phase != engine::TouchPhase::Ended && touch.phase != engine::TouchPhase::Canceled)
            return &touch;
    return nullptr;
}
}  // namespace

void InputManager::Awake() {
    if (InputManager* existing = s_Instance.Get(); existing != nullptr && existing != this) {
        engine::Destroy(&gameObject());
        return;
    }
    s_Instance = this;
}

void InputManager::OnDestroy() {
    if (s_Instance.Get() == this) s_Instance = engine::Ref<InputManager>();
}

// Touches are always tracked by the engine's input state; nothing to switch on or off here.
void InputManager::OnEnable() {}
void InputManager::OnDisable() {
    m_HasInput = false;
}

void InputManager::Update() {
    PlayerController* player = PlayerController::Instance();
    if (player == nullptr) return;
    if (const engine::Touch* touch = FirstActiveTouch()) {
        m_InputPosition = {touch->position.x, touch->position.y, 0.0f};
        // A new touch starts where the finger is: no jump.
        if (!m_HasInput) m_PreviousInputPosition = m_InputPosition;
        m_HasInput = true;
        const float width = static_cast<float>(engine::Screen::width());
        const float delta = width > 0.0f ? (m_InputPosition.x - m_PreviousInputPosition.x) / width : 0.0f;
        player->SetDeltaPosition(delta * m_InputSensitivity);
    } else {
        m_HasInput = false;
        player->CancelMovement();
    }
    m_PreviousInputPosition = m_InputPosition;
}

}  // namespace Korvane::Runner

using Korvane::Runner::InputManager;
CROWDBUS_REGISTER_COMPONENT(Korvane::Runner::InputManager, CROWDBUS_FIELD(InputManager, m_InputSensitivity))
