#pragma once

#include <cstdint>
#include <vector>

#include "platform/input/Input.h"

union SDL_Event;

namespace engine {

// Turns the window's events into the engine's input: the mouse's left button is finger 0, real
// touches are fingers 1 and up, keys map to KeyCode. Positions are drawable pixels with y up from
// the bottom, as the interface and Input expect. Events gathered between frames are applied at the
// next frame's Poll, so a press and release within one frame is still seen as a press.
class WindowInput final : public InputSource {
public:
    // `window*` in screen points, `drawable*` in pixels (high-DPI screens differ).
    void SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    // True when the event was input (and is queued).
    bool HandleEvent(const SDL_Event& event);
    void Poll(std::int64_t frame, InputFrame& out) override;

    // The engine key for an SDL key code; KeyCode::None for keys the game does not know.
    static KeyCode MapKey(std::int32_t sdlKey);
    // Releases every finger and key, as when the window loses focus.
    void ReleaseAll();

private:
    struct KeyEvent {
        bool down;
        KeyCode key;
    };
    Vector2 FromWindow(float x, float y) const;
    Vector2 FromNormalized(float x, float y) const;
    int FingerFor(std::int64_t sdlFinger, bool create);

    TouchTracker m_Touches;
    std::vector<KeyEvent> m_PendingKeys;
    std::vector<std::pair<std::int64_t, int>> m_Fingers;  // SDL finger id -> engine finger
    std::vector<KeyCode> m_Held;
    int m_WindowWidth = 1, m_WindowHeight = 1, m_DrawableWidth = 1, m_DrawableHeight = 1;
    bool m_MouseDown = false;
};

}  // namespace engine
