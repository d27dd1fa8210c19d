/*
 * Feeds SDL events into the engine's input in two stages. HandleEvent takes one event at a time:
 * pointer positions are scaled with the sizes last given to SetSizes and go straight to the touch
 * tracker, while keys are mapped and queued. Poll then writes the tracker's touches and the queued
 * keys into the frame's input and updates the list of held keys from the same queue. ReleaseAll
 * builds its releases from that list and from the finger table.
 */
#include "platform/window/WindowInput.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

// A size of 0 is raised to 1, so the divisions in FromWindow stay defined.
void WindowInput::SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
    m_WindowWidth = std::max(1, windowWidth);
    m_WindowHeight = std::max(1, windowHeight);
    m_DrawableWidth = std::max(1, drawableWidth);
    m_DrawableHeight = std::max(1, drawableHeight);
}

// Scales points to pixels and flips y. With a 540x960 window on a 1080x1920 drawable both factors
// are 2, so the point (100, 200) becomes (200, 1920 - 400) = (200, 1520).
Vector2 WindowInput::FromWindow(float x, float y) const {
    const float sx = static_cast<float>(m_DrawableWidth) / static_cast<float>(m_WindowWidth);
    const float sy = static_cast<float>(m_DrawableHeight) / static_cast<float>(m_WindowHeight);
    return {x * sx, static_cast<float>(m_DrawableHeight) - y * sy};
}

// SDL reports touches as fractions of the window from its top left, so the window's size in points
// is not needed: y = 0.25 on a 1920 pixel drawable gives 1440.
Vector2 WindowInput::FromNormalized(float x, float y) const {
    return {x * static_cast<float>(m_DrawableWidth), (1.0f - y) * static_cast<float>(m_DrawableHeight)};
}

int WindowInput::FingerFor(std::int64_t sdlFinger, bool create) {
    for (const auto& [id, finger] : m_Fingers)
        if (id == sdlFinger) return finger;
    if (!create) return -1;
    // Takes the lowest number not in use. With fingers 1 and 2 down and 1 lifted, the next new
    // touch is 1 again.
    int next = TouchTracker::kMouseFinger + 1;
    while (
        std::any_of(m_Fingers.begin(), m_Fingers.end(), [next](const auto& f) { return f.second == next; }))
        ++next;
    m_Fingers.emplace_back(sdlFinger, next);
    return next;
}

KeyCode WindowInput::MapKey(std::int32_t key) {
    // SDL's codes for letters and digits are their ASCII values; the cast relies on KeyCode using
    // the same ones.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>('a' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>('0' + (key - SDLK_0));
    // Needs F1 to F12 to be consecutive in KeyCode as well: F3 becomes F1 + 2.
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    switch (key) {
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        default:
            return KeyCode::None;
    }
}

bool WindowInput::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Touches arrive as their own events; SDL's mouse copies of them are dropped.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            m_MouseDown = true;
            m_Touches.Down(TouchTracker::kMouseFinger,
                           FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            return true;
        case SDL_MOUSEMOTION:
            // Without the button held, motion is mere hovering and is not a touch.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !m_MouseDown) return false;
            m_Touches.Move(TouchTracker::kMouseFinger,
                           FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            m_MouseDown = false;
            m_Touches.Up(TouchTracker::kMouseFinger);
            return true;
        case SDL_FINGERDOWN:
            m_Touches.Down(FingerFor(e.tfinger.fingerId, true), FromNormalized(e.tfinger.x, e.tfinger.y));
            return true;
        case SDL_FINGERMOTION: {
            // Motion does not create a finger, so one that ReleaseAll has already ended stays
            // ended until it goes down again.
            const int finger = FingerFor(e.tfinger.fingerId, false);
            if (finger < 0) return false;
            m_Touches.Move(finger, FromNormalized(e.tfinger.x, e.tfinger.y));
            return true;
        }
        case SDL_FINGERUP: {
            const int finger = FingerFor(e.tfinger.fingerId, false);
            if (finger < 0) return false;
            std::erase_if(m_Fingers, [&](const auto& f) { return f.first == e.tfinger.fingerId; });
            m_Touches.Up(finger);
            return true;
        }
        case SDL_KEYDOWN: {
            // The system's auto-repeat would otherwise queue a new press again and again while a
            // key is held.
            if (e.key.repeat != 0) return false;
            const KeyCode key = MapKey(e.key.keysym.sym);
            if (key == KeyCode::None) return false;
            m_PendingKeys.push_back({true, key});
            return true;
        }
        case SDL_KEYUP: {
            const KeyCode key = MapKey(e.key.keysym.sym);
            if (key == KeyCode::None) return false;
            m_PendingKeys.push_back({false, key});
            return true;
        }
        default:
            return false;
    }
}

void WindowInput::ReleaseAll() {
    if (m_MouseDown) m_Touches.Up(TouchTracker::kMouseFinger);
    m_MouseDown = false;
    for (const auto& f : m_Fingers) m_Touches.Up(f.second);
    m_Fingers.clear();
    // m_Held is not cleared here: Poll removes each key when it reaches the queued release.
    for (const KeyCode key : m_Held) m_PendingKeys.push_back({false, key});
}

void WindowInput::Poll(std::int64_t /*frame*/, InputFrame& out) {
    m_Touches.Update(out.touches);
    for (const KeyEvent& e : m_PendingKeys) {
        if (e.down) {
            out.keysDown.push_back(e.key);
            // Keeps a key in the list once, however many presses are queued for it.
            if (std::find(m_Held.begin(), m_Held.end(), e.key) == m_Held.end()) m_Held.push_back(e.key);
        } else {
            out.keysUp.push_back(e.key);
            std::erase(m_Held, e.key);
        }
    }
    m_PendingKeys.clear();
}

}  // namespace engine
