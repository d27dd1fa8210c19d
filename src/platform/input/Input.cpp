#include "platform/input/Input.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace engine {

namespace detail {
InputState::InputState() {
    // Made when a source is set (or on the first read without one), so no frame of a source goes
    // unpolled.
    World::Get().AddSystem(this);
}

InputState::~InputState() {
    if (World::Exists()) World::Get().RemoveSystem(this);
}

void InputState::OnFrameStart(std::int64_t frameNumber) {
    Input::Poll(*this, World::Get().GetInputSource(), frameNumber);
}
}  // namespace detail

void InputSource::AttachTo(World& world) {
    world.Service<detail::InputState>();
}

const detail::InputData& Input::Read() {
    static const detail::InputData kNothing{};
    return World::Exists() ? static_cast<const detail::InputData&>(State()) : kNothing;
}

detail::InputState& Input::State() {
    return World::Get().Service<detail::InputState>();
}

bool Input::GetKeyDown(KeyCode key) {
    const auto& down = Read().keysDown;
    return std::find(down.begin(), down.end(), key) != down.end();
}
bool Input::GetKeyUp(KeyCode key) {
    const auto& up = Read().keysUp;
    return std::find(up.begin(), up.end(), key) != up.end();
}
bool Input::GetKey(KeyCode key) {
    if (Read().blocked) return false;
    const auto& held = Read().keysHeld;
    return std::find(held.begin(), held.end(), key) != held.end();
}

int Input::AddAnyButtonListener(ButtonListener listener) {
    // One listener that throws is logged and keeps the others hearing the press.
    return State().buttonListeners.Add([listener = std::move(listener)](std::string_view control) {
        try {
            listener(control);
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in an any-button listener: ") + e.what());
        }
    });
}

void Input::RemoveAnyButtonListener(int token) {
    if (World::Exists()) State().buttonListeners.Remove(token);
}

void Input::Reset() {
    if (!World::Exists()) return;
    detail::InputState& s = State();
    s.touches.clear();
    s.keysDown.clear();
    s.keysUp.clear();
    s.keysHeld.clear();
    s.pointerDown = s.pointerHeld = s.pointerUp = false;
    s.pointerPosition = {0, 0};
    s.blocked = false;
    s.frame = InputFrame{};
    s.buttonListeners.Clear();
}

void Input::SetBlocked(bool blocked) {
    if (World::Exists()) State().blocked = blocked;
}

Input::Pointer Input::UnblockedPointer() {
    const detail::InputData& s = Read();
    return Pointer{s.rawPosition, s.rawDown, s.rawHeld, s.rawUp};
}

void Input::BeginFrame(InputSource* source, std::int64_t frame) {
    Poll(State(), source, frame);
}

void Input::Poll(detail::InputState& s, InputSource* source, std::int64_t frame) {
    s.frame.Clear();
    // Without a source nothing touches the screen (not the last source's fingers, frozen).
    if (source == nullptr) s.frame.touches.clear();
    if (source != nullptr) source->Poll(frame, s.frame);
    Apply(s, s.frame);
}

void Input::Apply(detail::InputState& s, const InputFrame& frame) {
    s.touches.assign(frame.touches.begin(), frame.touches.end());
    s.keysDown.assign(frame.keysDown.begin(), frame.keysDown.end());
    s.keysUp.assign(frame.keysUp.begin(), frame.keysUp.end());
    for (KeyCode k : s.keysDown)
        if (std::find(s.keysHeld.begin(), s.keysHeld.end(), k) == s.keysHeld.end()) s.keysHeld.push_back(k);
    for (KeyCode k : s.keysUp)
        s.keysHeld.erase(std::remove(s.keysHeld.begin(), s.keysHeld.end(), k), s.keysHeld.end());

    // The primary pointer is the first touch in the list (the oldest finger).
    s.pointerDown = s.pointerUp = false;
    s.pointerHeld = false;
    if (!s.touches.empty()) {
        const Touch& t = s.touches.front();
        s.pointerPosition = t.position;
        s.pointerDown = t.phase == TouchPhase::Began;
        s.pointerUp = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        s.pointerHeld = !s.pointerUp;
    }
    s.rawDown = s.pointerDown;
    s.rawHeld = s.pointerHeld;
    s.rawUp = s.pointerUp;
    s.rawPosition = s.pointerPosition;
    if (s.blocked) {
        s.touches.clear();
        s.keysDown.clear();
        s.keysUp.clear();
        s.pointerDown = s.pointerHeld = s.pointerUp = false;
        return;
    }
    // Every key pressed this frame is a button press too, named as the notice names keys.
    for (const KeyCode key : frame.keysDown) NotifyButton(s, KeyName(key));
    for (const std::string& control : frame.buttonsPressed) NotifyButton(s, control);
}

void Input::NotifyButton(detail::InputState& s, const std::string& control) {
    s.buttonListeners.Invoke(control);
}

std::string KeyName(KeyCode key) {
    const int code = static_cast<int>(key);
    if (code >= 'a' && code <= 'z') return std::string(1, static_cast<char>(code));
    if (code >= '0' && code <= '9') return std::string(1, static_cast<char>(code));
    if (code >= static_cast<int>(KeyCode::F1) && code <= static_cast<int>(KeyCode::F12))
        return "f" + std::to_string(code - static_cast<int>(KeyCode::F1) + 1);
    switch (key) {
        case KeyCode::Space:
            return "space";
        case KeyCode::Return:
            return "enter";
        case KeyCode::Escape:
            return "escape";
        case KeyCode::Backspace:
            return "backspace";
        case KeyCode::Tab:
            return "tab";
        case KeyCode::UpArrow:
            return "upArrow";
        case KeyCode::DownArrow:
            return "downArrow";
        case KeyCode::RightArrow:
            return "rightArrow";
        case KeyCode::LeftArrow:
            return "leftArrow";
        default:
            return "";
    }
}

void ScriptedInput::Add(Event e) {
    // Keep events sorted by frame; same-frame events stay in the order they were scripted.
    auto it = std::upper_bound(m_Events.begin() + static_cast<std::ptrdiff_t>(m_Next), m_Events.end(),
                               e.frame, [](std::int64_t f, const Event& ev) { return f < ev.frame; });
    m_Events.insert(it, std::move(e));
}

void ScriptedInput::Press(std::int64_t frame, Vector2 position, int finger) {
    Add({frame, Kind::Press, finger, position, KeyCode::None, {}});
}
void ScriptedInput::Move(std::int64_t frame, Vector2 position, int finger) {
    Add({frame, Kind::Move, finger, position, KeyCode::None, {}});
}
void ScriptedInput::Release(std::int64_t frame, int finger) {
    Add({frame, Kind::Release, finger, {}, KeyCode::None, {}});
}
void ScriptedInput::Tap(std::int64_t frame, Vector2 position, int holdFrames, int finger) {
    Press(frame, position, finger);
    Release(frame + std::max(1, holdFrames), finger);
}
void ScriptedInput::KeyDown(std::int64_t frame, KeyCode key) {
    Add({frame, Kind::KeyDown, 0, {}, key, {}});
}
void ScriptedInput::KeyUp(std::int64_t frame, KeyCode key) {
    Add({frame, Kind::KeyUp, 0, {}, key, {}});
}
void ScriptedInput::Button(std::int64_t frame, std::string control) {
    Add({frame, Kind::Button, 0, {}, KeyCode::None, std::move(control)});
}

bool ScriptedInput::Idle(std::int64_t frame) const {
    return m_Next >= m_Events.size() || m_Events[m_Next].frame > frame;
}

void ScriptedInput::Poll(std::int64_t frame, InputFrame& out) {
    while (m_Next < m_Events.size() && m_Events[m_Next].frame <= frame) {
        const Event& e = m_Events[m_Next++];
        switch (e.kind) {
            case Kind::Press:
                m_Touches.Down(e.finger, e.position);
                break;
            case Kind::Move:
                m_Touches.Move(e.finger, e.position);
                break;
            case Kind::Release:
                m_Touches.Up(e.finger);
                break;
            case Kind::KeyDown:
                out.keysDown.push_back(e.key);
                break;
            case Kind::KeyUp:
                out.keysUp.push_back(e.key);
                break;
            case Kind::Button:
                out.buttonsPressed.push_back(e.control);
                break;
        }
    }
    m_Touches.Update(out.touches);
    // Drop consumed events now and then so a long autoplay run stays bounded.
    if (m_Next > 256 && m_Next * 2 > m_Events.size()) {
        m_Events.erase(m_Events.begin(), m_Events.begin() + static_cast<std::ptrdiff_t>(m_Next));
        m_Next = 0;
    }
}

}  // namespace engine
