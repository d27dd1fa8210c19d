#include "platform/input/Input.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace engine {

bool Input::GetKeyDown(KeyCode key) { return std::find(s_KeysDown.begin(), s_KeysDown.end(), key) != s_KeysDown.end(); }
bool Input::GetKeyUp(KeyCode key) { return std::find(s_KeysUp.begin(), s_KeysUp.end(), key) != s_KeysUp.end(); }
bool Input::GetKey(KeyCode key) { return std::find(s_KeysHeld.begin(), s_KeysHeld.end(), key) != s_KeysHeld.end(); }

int Input::AddAnyButtonListener(ButtonListener listener) {
    // One listener that throws is logged and keeps the others hearing the press.
    return s_ButtonListeners.Add([listener = std::move(listener)](std::string_view control) {
        try {
            listener(control);
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in an any-button listener: ") + e.what());
        }
    });
}

void Input::RemoveAnyButtonListener(int token) {
    s_ButtonListeners.Remove(token);
}

void Input::Reset() {
    s_Touches.clear();
    s_Previous.clear();
    s_KeysDown.clear();
    s_KeysUp.clear();
    s_KeysHeld.clear();
    s_PointerDown = s_PointerHeld = s_PointerUp = false;
    s_PointerPosition = {0, 0};
    s_Frame = InputFrame{};
    s_ButtonListeners.Clear();
}

void Input::BeginFrame(InputSource* source, std::int64_t frame) {
    s_Frame.Clear();
    // Without a source nothing touches the screen (not the last source's fingers, frozen).
    if (source == nullptr) s_Frame.touches.clear();
    if (source != nullptr) source->Poll(frame, s_Frame);
    Apply(s_Frame);
}

void Input::Apply(const InputFrame& frame) {
    s_Touches.assign(frame.touches.begin(), frame.touches.end());
    s_KeysDown.assign(frame.keysDown.begin(), frame.keysDown.end());
    s_KeysUp.assign(frame.keysUp.begin(), frame.keysUp.end());
    for (KeyCode k : s_KeysDown)
        if (std::find(s_KeysHeld.begin(), s_KeysHeld.end(), k) == s_KeysHeld.end()) s_KeysHeld.push_back(k);
    for (KeyCode k : s_KeysUp) s_KeysHeld.erase(std::remove(s_KeysHeld.begin(), s_KeysHeld.end(), k), s_KeysHeld.end());

    // The primary pointer is the first touch in the list (the oldest finger).
    s_PointerDown = s_PointerUp = false;
    s_PointerHeld = false;
    if (!s_Touches.empty()) {
        const Touch& t = s_Touches.front();
        s_PointerPosition = t.position;
        s_PointerDown = t.phase == TouchPhase::Began;
        s_PointerUp = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        s_PointerHeld = !s_PointerUp;
    }
    // Every key pressed this frame is a button press too, named as the notice names keys.
    for (const KeyCode key : frame.keysDown) NotifyButton(KeyName(key));
    for (const std::string& control : frame.buttonsPressed) NotifyButton(control);
}

void Input::NotifyButton(const std::string& control) {
    s_ButtonListeners.Invoke(control);
}

std::string KeyName(KeyCode key) {
    const int code = static_cast<int>(key);
    if (code >= 'a' && code <= 'z') return std::string(1, static_cast<char>(code));
    if (code >= '0' && code <= '9') return std::string(1, static_cast<char>(code));
    if (code >= static_cast<int>(KeyCode::F1) && code <= static_cast<int>(KeyCode::F12))
        return "f" + std::to_string(code - static_cast<int>(KeyCode::F1) + 1);
    switch (key) {
        case KeyCode::Space: return "space";
        case KeyCode::Return: return "enter";
        case KeyCode::Escape: return "escape";
        case KeyCode::Backspace: return "backspace";
        case KeyCode::Tab: return "tab";
        case KeyCode::UpArrow: return "upArrow";
        case KeyCode::DownArrow: return "downArrow";
        case KeyCode::RightArrow: return "rightArrow";
        case KeyCode::LeftArrow: return "leftArrow";
        default: return "";
    }
}

void ScriptedInput::Add(Event e) {
    // Keep events sorted by frame; same-frame events stay in the order they were scripted.
    auto it = std::upper_bound(m_Events.begin() + static_cast<std::ptrdiff_t>(m_Next), m_Events.end(), e.frame,
                               [](std::int64_t f, const Event& ev) { return f < ev.frame; });
    m_Events.insert(it, std::move(e));
}

void ScriptedInput::Press(std::int64_t frame, Vector2 position, int finger) {
    Add({frame, Kind::Press, finger, position, KeyCode::None, {}});
}
void ScriptedInput::Move(std::int64_t frame, Vector2 position, int finger) {
    Add({frame, Kind::Move, finger, position, KeyCode::None, {}});
}
void ScriptedInput::Release(std::int64_t frame, int finger) { Add({frame, Kind::Release, finger, {}, KeyCode::None, {}}); }
void ScriptedInput::Tap(std::int64_t frame, Vector2 position, int holdFrames, int finger) {
    Press(frame, position, finger);
    Release(frame + std::max(1, holdFrames), finger);
}
void ScriptedInput::KeyDown(std::int64_t frame, KeyCode key) { Add({frame, Kind::KeyDown, 0, {}, key, {}}); }
void ScriptedInput::KeyUp(std::int64_t frame, KeyCode key) { Add({frame, Kind::KeyUp, 0, {}, key, {}}); }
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
            case Kind::Press: m_Touches.Down(e.finger, e.position); break;
            case Kind::Move: m_Touches.Move(e.finger, e.position); break;
            case Kind::Release: m_Touches.Up(e.finger); break;
            case Kind::KeyDown: out.keysDown.push_back(e.key); break;
            case Kind::KeyUp: out.keysUp.push_back(e.key); break;
            case Kind::Button: out.buttonsPressed.push_back(e.control); break;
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
